/*
 * Stands in for the tracker's links with a map from connection number to a record of two addresses
 * and a client pointer. A test fills the map with AddLink and may set one file with ShareFile; the
 * code under test then walks and queries these through the interface. Sends, closes and callbacks
 * are only appended to the public lists, in call order, for the test to read afterwards.
 */
#include "tests/Network/BT/Support/FakeTrackerLinks.h"

#include <string.h>

namespace BTTest
{

void FakeTrackerLinks::AddLink(_dword connection, const Tessik::Address& local, const Tessik::Address& remote)
{
    // Adding a number again replaces its record, so its client goes back to null.
    mLinks[connection] = Link{ local, remote, nullptr };
}

void FakeTrackerLinks::RemoveLink(_dword connection)
{
    mLinks.erase(connection);
}

void FakeTrackerLinks::ShareFile(const _byte* hash, const std::wstring& product, const std::wstring& path,
                                 _dword size)
{
    mSharedHash.assign(hash, hash + 16);
    mSharedProduct = product;
    mSharedPath = path;
    mSharedSize = size;
}

_bool FakeTrackerLinks::SendToLink(_dword connection, const void* data, _dword length)
{
    const _byte* bytes = static_cast<const _byte*>(data);
    // The bytes are copied, so the caller may reuse its buffer; an unknown connection is recorded
    // like a known one.
    mSent.push_back(SentMessage{ connection, std::vector<_byte>(bytes, bytes + length) });
    return 1;
}

void FakeTrackerLinks::CloseLink(_dword connection, _bool notify)
{
    // The link's record stays until RemoveLink, so a closed link is still found and walked.
    mClosed.push_back(std::make_pair(connection, notify));
}

_bool FakeTrackerLinks::GetLinkAddresses(_dword connection, Tessik::Address& local, Tessik::Address& remote)
{
    const auto found = mLinks.find(connection);
    if (found == mLinks.end())
        return 0;
    local = found->second.mLocal;
    remote = found->second.mRemote;
    return 1;
}

_dword FakeTrackerLinks::GetClientLinkNumber()
{
    return (_dword) mLinks.size();
}

_dword FakeTrackerLinks::GetFirstClientLink()
{
    return mLinks.empty() ? 0 : mLinks.begin()->first;
}

// Numbers come in ascending order and 0 ends the walk, so a link must not be numbered 0. With
// links 3 and 7, both 3 and 5 give 7, and 7 gives 0; a link removed during the walk does not break
// it.
_dword FakeTrackerLinks::GetNextClientLink(_dword connection)
{
    const auto next = mLinks.upper_bound(connection);
    return next == mLinks.end() ? 0 : next->first;
}

Tessik::SharingClient* FakeTrackerLinks::GetSharingClient(_dword connection)
{
    const auto found = mLinks.find(connection);
    return found == mLinks.end() ? nullptr : found->second.mClient;
}

void FakeTrackerLinks::SetSharingClient(_dword connection, Tessik::SharingClient* client)
{
    const auto found = mLinks.find(connection);
    if (found != mLinks.end())
        found->second.mClient = client;
}

Tessik::IResourceManager* FakeTrackerLinks::GetResources()
{
    return nullptr;
}

const _byte* FakeTrackerLinks::FindSharedFile(const _byte* hash, Tessik::StringPtr product, Tessik::StringPtr path,
                                              _dword& size)
{
    // The empty check comes first because memcmp needs 16 stored bytes. On a mismatch size is left
    // untouched.
    if (mSharedHash.empty() || memcmp(hash, mSharedHash.data(), 16) != 0 ||
        mSharedProduct != (const _char*) product || mSharedPath != (const _char*) path)
        return nullptr;
    size = mSharedSize;
    return mSharedHash.data();
}

void FakeTrackerLinks::AnswerPeerExchange(_dword connection, _dword, const void* data, _dword length)
{
    const _byte* bytes = static_cast<const _byte*>(data);
    mPeerExchange.push_back(SentMessage{ connection, std::vector<_byte>(bytes, bytes + length) });
}

void FakeTrackerLinks::OnClientLogin(_dword connection)
{
    mLogins.push_back(connection);
}

void FakeTrackerLinks::OnClientLogout(_dword connection)
{
    mLogouts.push_back(connection);
}

void FakeTrackerLinks::OnPeerRequest(_dword, Tessik::StringPtr path, const _byte*, _dword)
{
    mPeerRequests.push_back((const _char*) path);
}

}
