// A BT session serving its peers: a chunk request reaches the upload manager
// only for a file of the share table, found by its name, and only for bytes
// inside that file; the upload manager then sends through the session.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Uploads/IUploadSession.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

// The session as the upload manager sees it.
class BTUploadLinks final : public IUploadSession
{
public:
    explicit BTUploadLinks(BTSession& session) : mSession(session) {}

    _bool IsLinkConnected(_dword connection) override
    {
        return mSession.GetConnectionPhase(connection) == INetworkSession::_PHASE_CONNECTED;
    }
    _bool SendPiece(_dword connection, const void* message, _dword size) override
    {
        return mSession.SendNow(connection, message, size);
    }
    void RecordUpload(_dword connection, _dword bytes) override { mSession.RecordUpload(connection, bytes); }
    int GetUploadBudget() override { return mSession.mBudgets.GetUpload(); }
    _dword GetUploadedThisSecond() override { return mSession.mStatistics.mUpSamples[0]; }
    _byte* GetSendBuffer() override { return mSession.mSendBuffer; }
    _bool VerifiesUploads() override { return mSession.mOptions.VerifiesUploads(); }

private:
    BTSession& mSession;
};

void BTSession::ProcessUploads()
{
    if (mSendBuffer == _null)
        return;
    BTUploadLinks links(*this);
    mUploadManager.ProcessRequests(links);
}

_dword BTSession::GetUploadStreamNumber()
{
    ScopedLock lock(ManagerLock());
    return mUploadManager.GetUploadStreamNumber();
}

void BTSession::OnFileDataReq(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithStringPair<BTFileDataMessage> message;
    if (!BTMessageParser::ParseFileDataReq(data, length, message))
        return DropMalformed(connection, BTMessage::_ID_FILE_DATA_REQ, length);
    const BTFileDataMessage& request = message.mFixed;
    if (request.mTaskID == 0 || request.mLength == 0 || mBudgets.GetUpload() == 0)
        return;
    const BTSharedName* shared = FindRequestedFile(connection, message);
    if (shared == _null)
        return;
    const BTSharedFile* file = mShares.FindSharedFileByPath(shared->mHash, shared->mProduct, shared->mPath);
    const _dword served = UploadManager::ServedLength(request.mLength);
    if (file == _null || (_qword) request.mOffset + served > file->mSize)
    {
        Trace::PrintError(L"[P2P] Refused request from cid(%d) for %u bytes at %u of %s\r\n", connection,
                          request.mLength, request.mOffset, TraceText(shared->mPath).Get());
        return;
    }
    // Served at once, within the budget: while completions stream in, the
    // session's update runs only every 100 ms.
    if (mUploadManager.AddRequest(connection, shared->mPath, request.mTaskID, request.mOffset, served,
                                  IsLANLink(connection)))
        ProcessUploads();
}

// The shared name a request's string pair names under its product: the
// product's mount path and the file name, else the file name itself. Where
// the products share one resource folder the two are one name, which another
// product may share too. Names that could leave the resources are refused
// first.
const BTSharedName* BTSession::FindRequestedFile(
    _dword connection, const BTMessageParser::WithStringPair<BTFileDataMessage>& message)
{
    if (!PathValidator::IsSafeName(message.mFile) ||
        (message.mProduct.Length() > 0 && !PathValidator::IsSafeName(message.mProduct)))
        return _null;
    String path;
    BTFileKey::ResolveStringPair(message.mFile, message.mProduct, message.mHasProduct,
                                 GetResourceManagerSingleton(), path);
    const BTSharedName* shared = mShares.FindName(message.mProduct, path);
    if (shared == _null)
        shared = mShares.FindName(message.mProduct, message.mFile);
    if (shared == _null)
        Trace::PrintError(L"[P2P] Refused request from cid(%d) for a file not shared : %s\r\n", connection,
                          TraceText(path).Get());
    return shared;
}

}
