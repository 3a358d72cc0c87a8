// APClient: construction and the receive dispatch.
#include "qlserver/clienthelper/AP/APClient.h"

#include "Source/Common/System/System.h"

namespace QLClientHelper1
{

// Only the marker folder needs a value here; the name and the list of pending lookups start empty.
APClient::APClient() : m_UserName(), m_PendingLookups(), m_MarkerFolder(Tessik::System::GetProcessDir())
{
}

void APClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    // The operation is the first byte, so an empty message has none to read. Nothing beyond that
    // byte is checked here: each handler compares the full length with what its own answer needs
    // before using the fields.
    if (length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    switch (message[0])
    {
    case AP_OP_REGISTER_ANSWER: HandleRegisterRes(sender, message, length); break;
    case AP_OP_VALIDATE_ANSWER: HandleValidateRes(sender, message, length); break;
    case AP_OP_MODIFY_INFO_ANSWER: HandleModifyUserInfoRes(sender, message, length); break;
    case AP_OP_CHANGE_PASSWORD_ANSWER: HandleModifyPasswordRes(sender, message, length); break;
    case AP_OP_MODIFY_MONEY_ANSWER: HandleModifyMoneyRes(sender, message, length); break;
    case AP_OP_NAMES: HandleUserNameRecv(sender, message, length); break;
    case AP_OP_ID: HandleUserAccountIDRecv(sender, message, length); break;
    default: LogUnknownOperation(message[0]); break;
    }
}

}
