// ClientFramework: the requests of the buddy service, forwarded to the buddy
// client, some with their arguments reordered, and the account client's
// hooks into it. Without a buddy client each is refused with one line and
// gives 0 or null.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/BP/BuddyClient.h"

namespace QLClientHelper1
{

namespace
{

// Handed to NoService with the operation's name, so a refusal tells which service was missing and
// which request asked for it.
const _char* const sBuddy = L"BP";

}

// Ready is tested first, and m_Clients is read only once it passes. When the buddy client is null,
// NoService has already been called by the time null comes back, so a caller only tests the
// pointer and must not report the refusal again.
BuddyClient* ClientFramework::BuddyOrRefuse(const _char* operation)
{
    if (!Ready(operation))
        return _null;
    if (m_Clients.Buddy() == _null)
        NoService(operation, sBuddy);
    return m_Clients.Buddy();
}

void ClientFramework::RefreshBuddyNames(_dword accountID)
{
    // This bypasses BuddyOrRefuse on purpose: a missing buddy client is passed over without a
    // refusal, since the refresh is a follow-up to an account look-up and not a request of the
    // user.
    if (m_Clients.Buddy() != _null)
        m_Clients.Buddy()->RefreshBuddyNames(accountID);
}

void ClientFramework::OnAccountIDResolved(_dword kind, const _char* accountName, _dword accountID)
{
    // As in RefreshBuddyNames, an answer that arrives while there is no buddy client is dropped
    // silently.
    if (m_Clients.Buddy() != _null)
        m_Clients.Buddy()->OnAccountIDResolved(kind, accountName, accountID);
}

// The second argument is not used, so the third becomes the client's second: LoginBuddyServer(7,
// 9, 2) calls LoginServer(7, 2).
_dword ClientFramework::LoginBuddyServer(_dword context, _dword, _dword initialStatus)
{
    BuddyClient* buddy = BuddyOrRefuse(L"LoginBuddyServer");
    return buddy != _null ? buddy->LoginServer(context, initialStatus) : 0;
}

_dword ClientFramework::GetBuddyServerID()
{
    BuddyClient* buddy = BuddyOrRefuse(L"GetBuddyServerID");
    // A refusal also gives 0, so a caller cannot tell it from a server record whose m_Field2 is 0.
    return buddy != _null ? buddy->GetCurrentServer().m_Field2 : 0;
}

_dword ClientFramework::Logout()
{
    BuddyClient* buddy = BuddyOrRefuse(L"Logout");
    return buddy != _null ? buddy->Logout() : 0;
}

_dword ClientFramework::AddBuddyByName(const _char* accountName)
{
    BuddyClient* buddy = BuddyOrRefuse(L"AddBuddyByName");
    return buddy != _null ? buddy->AddBuddyByName(accountName) : 0;
}

_dword ClientFramework::AddBuddy(_dword context, _dword buddyID, const _char* name)
{
    BuddyClient* buddy = BuddyOrRefuse(L"AddBuddy");
    return buddy != _null ? buddy->AddBuddy(context, buddyID, name) : 0;
}

// The list goes out as an untyped pointer, so the caller has to know the type that the buddy
// client gives. It must also test for null, which is the answer of a refused request.
const void* ClientFramework::GetBuddyList()
{
    BuddyClient* buddy = BuddyOrRefuse(L"GetBuddyList");
    return buddy != _null ? buddy->GetBuddyList() : _null;
}

_dword ClientFramework::SendBuddyChat(_dword to, const _char* text)
{
    BuddyClient* buddy = BuddyOrRefuse(L"SendBuddyChat");
    return buddy != _null ? buddy->SendChat(to, text) : 0;
}

// The two arguments change places on the way: AddToBlackList(50, 3) calls the client with context
// 3 and buddy 50. Both are _dword, so the compiler does not notice a wrong order.
_dword ClientFramework::AddToBlackList(_dword buddyID, _dword context)
{
    BuddyClient* buddy = BuddyOrRefuse(L"AddToBlackList");
    return buddy != _null ? buddy->AddToBlackList(context, buddyID) : 0;
}

// Takes the buddy first like AddToBlackList, while AddBuddy and RemoveBuddy take the context
// first.
_dword ClientFramework::RemoveFromBlackList(_dword buddyID, _dword context)
{
    BuddyClient* buddy = BuddyOrRefuse(L"RemoveFromBlackList");
    return buddy != _null ? buddy->RemoveFromBlackList(context, buddyID) : 0;
}

_dword ClientFramework::SendDataToUserByName(const _char* accountName, _dword value, const void* data, _dword length)
{
    BuddyClient* buddy = BuddyOrRefuse(L"SendDataToUserByName");
    return buddy != _null ? buddy->SendDataToUserByName(accountName, value, data, length) : 0;
}

_dword ClientFramework::SendDataToUser(_dword to, _dword value, const void* data, _dword length)
{
    BuddyClient* buddy = BuddyOrRefuse(L"SendDataToUser");
    return buddy != _null ? buddy->SendDataToUser(to, value, data, length) : 0;
}

_dword ClientFramework::RemoveBuddy(_dword context, _dword buddyID)
{
    BuddyClient* buddy = BuddyOrRefuse(L"RemoveBuddy");
    return buddy != _null ? buddy->RemoveBuddy(context, buddyID) : 0;
}

_dword ClientFramework::ConfigBuddyStatus(_dword mask, _dword status, const void* buffer, _dword length)
{
    BuddyClient* buddy = BuddyOrRefuse(L"ConfigBuddyStatus");
    return buddy != _null ? buddy->ConfigStatus(mask, status, buffer, length) : 0;
}

// The receiver moves from third place to first and the rest keep their order: room 11, server 22,
// receiver 33 reach the client as 33, 11, 22.
_dword ClientFramework::InviteBuddyToRoom(_dword roomID, _dword chatServerID, _dword to, _dword roomByte,
                                          _dword roomValue, const _char* roomName, const _char* password,
                                          const void* data, _dword length)
{
    BuddyClient* buddy = BuddyOrRefuse(L"InviteBuddyToRoom");
    return buddy != _null ? buddy->InviteToRoom(to, roomID, chatServerID, roomByte, roomValue, roomName, password,
                                                data, length)
                          : 0;
}

_dword ClientFramework::AnswerBuddyInvitation(_dword roomID, _dword chatServerID, _dword to, _dword answer,
                                              const void* data, _dword length)
{
    BuddyClient* buddy = BuddyOrRefuse(L"AnswerBuddyInvitation");
    if (buddy != _null)
        buddy->AnswerInvitation(to, roomID, chatServerID, answer, data, length);
    // The result is 0 whether the answer was passed on or refused, so a caller learns nothing from
    // it.
    return 0;
}

_dword ClientFramework::QueryAllMessages()
{
    BuddyClient* buddy = BuddyOrRefuse(L"QueryAllMessages");
    // Message ID 0 stands for all messages here, so a caller that passes 0 to QueryMessage makes
    // the same client call.
    return buddy != _null ? buddy->QueryMessage(0) : 0;
}

_dword ClientFramework::QueryMessage(_dword messageID)
{
    BuddyClient* buddy = BuddyOrRefuse(L"QueryMessage");
    return buddy != _null ? buddy->QueryMessage(messageID) : 0;
}

// Only the second argument counts: DeleteMessage(1, 40, 2, 3) deletes message 40.
_dword ClientFramework::DeleteMessage(_dword, _dword messageID, _dword, _dword)
{
    BuddyClient* buddy = BuddyOrRefuse(L"DeleteMessage");
    return buddy != _null ? buddy->DeleteMessage(messageID) : 0;
}

}
