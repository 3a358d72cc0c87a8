// The names of the messages by id, as diagnostics print them.
#include "Source/Network/BT/Messages/BTMessage.h"

#include "Source/Common/Diagnostics/Trace.h"

namespace Tessik
{

namespace
{

// The index is the message id, so each name must stay at its position, and ids without a name hold
// an empty string. A name inserted without replacing a placeholder would shift the names after it.
// A new highest id also needs a _NAME_NUMBER that covers it.
const _char* const sNames[BTMessage::_NAME_NUMBER] = {
    L"",
    L"BTMessage",
    L"BTLogin",
    L"BTLogout",
    L"BTServerInfo",
    L"BTClientInfo",
    L"BTUserName",
    L"", L"", L"", L"", L"", L"", L"", L"", L"", L"",  // 7 to 16
    L"BTSearchFile",
    L"BTShareFile",
    L"BTDownloadFile",
    L"BTPeerList",
    L"BTUnShareFile",
    L"BTCheckFileReq",
    L"BTCheckFileAck",
    L"BTShareManyFiles",
    L"BTShareManyFilesAck",
    L"BTUnshareManyFiles",
    L"BTUnshareManyFilesAck",
    L"BTDownloadFinish",
    L"BTGameMainManifestReq",
    L"BTGameMainManifestAck",
    L"", L"",  // 31, 32
    L"BTFileDataReq",
    L"BTFileDataAck",
    L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"",  // 35 to 47
    L"BTProductPeersReq",
    L"BTProductPeersAck",
    L"BTProductResourceCheckReq",
    L"BTProductResourceCheckAck",
    L"P2PPeersRequest",
    L"P2PPeersResponse",
    L"P2PPeersRequest2",
};

}

const _char* BTMessage::GetName(_dword id)
{
    // An id at or past the end of the table gets an empty text.
    return id < _NAME_NUMBER ? sNames[id] : L"";
}

void BTMessage::ReportMalformed(_dword connection, _dword id, _dword length)
{
    // The id itself is not printed, so a message without a name shows only its connection and
    // length.
    Trace::PrintError(L"[BT] Dropped malformed %s from cid(%d), %d bytes\r\n", GetName(id), connection, length);
}

}
