// What a peer link owes: its requests are settled by the pieces that answer
// them and given up once they go silent.
#include "Source/Network/BT/Peers/BTPeerLink.h"

namespace Tessik
{

void BTPeerLink::AddRequest(_dword task, _dword offset, _dword length, _dword now)
{
    const BTLinkRequest request = { task, offset, length, now };
    mRequests.Append(request);
    mRequestedBytes += length;
}

// The peer answers a request piece by piece from its offset on; a piece
// longer than what the request still owes settles only that.
_dword BTPeerLink::SettlePiece(_dword task, _dword offset, _dword length, _dword now)
{
    for (_dword i = 0; i < mRequests.Number(); i++)
    {
        BTLinkRequest& request = mRequests[i];
        if (request.mTask != task || request.mOffset != offset)
            continue;
        const _dword settled = length < request.mOwed ? length : request.mOwed;
        request.mOffset += settled;
        request.mOwed -= settled;
        request.mHeardAt = now;
        mRequestedBytes -= settled;
        if (request.mOwed == 0)
            mRequests.Remove(i);
        return settled;
    }
    return 0;
}

void BTPeerLink::GiveUpSilentRequests(_dword now, _dword timeout)
{
    for (_dword i = mRequests.Number(); i > 0; i--)
    {
        const int silent = (int) (now - mRequests[i - 1].mHeardAt);
        if (silent >= (int) timeout)
            GiveUpRequest(i - 1);
    }
}

void BTPeerLink::ForgetRequests()
{
    mRequests.RemoveAll();
    mRequestedBytes = 0;
    mRate.OnNothingOwed();
}

void BTPeerLink::GiveUpRequest(_dword index)
{
    mRequestedBytes -= mRequests[index].mOwed;
    mRequests.Remove(index);
    if (mRequestedBytes == 0)
        mRate.OnNothingOwed();
}

}
