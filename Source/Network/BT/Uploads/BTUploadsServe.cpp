// Serving peers: a chunk request reaches the upload manager only for a file
// of the share table, found by its name, and only for bytes inside that file;
// the upload manager then sends through the session.
#include "Source/Network/BT/Uploads/BTUploads.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Uploads/IUploadSession.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

void BTUploads::ProcessRequests()
{
    if (mSession.GetSendBuffer() != _null)
        mUploadManager.ProcessRequests(mSession);
}

void BTUploads::OnFileDataReq(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithStringPair<BTFileDataMessage> message;
    if (!BTMessageParser::ParseFileDataReq(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_FILE_DATA_REQ, length);
    const BTFileDataMessage& request = message.mFixed;
    if (request.mTaskID == 0 || request.mLength == 0 || mSession.GetUploadBudget() == 0)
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
                                  mSession.IsLANLink(connection)))
        ProcessRequests();
}

// The shared name a request's string pair names under its product: the
// product's mount path and the file name, else the file name itself. Where
// the products share one resource folder the two are one name, which another
// product may share too. Names that could leave the resources are refused
// first.
const BTSharedName* BTUploads::FindRequestedFile(_dword connection,
                                                 const BTMessageParser::WithStringPair<BTFileDataMessage>& message)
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
