// BuddyClient: the object, the receive dispatch, and the buddy list's names
// taken from the framework's account-name cache.
#include "qlserver/clienthelper/BP/BuddyClient.h"

#include "qlserver/clienthelper/AP/AccountRecords.h"
#include "qlserver/clienthelper/BP/BuddyLengths.h"
#include "qlserver/clienthelper/BP/BuddyWire.h"
#include "qlserver/clienthelper/Client/IClientHost.h"

namespace QLClientHelper1
{

BuddyClient::BuddyClient() : m_Buddies(20, 10), m_PendingAdds(20, 10), m_PendingSends(20, 10), m_PendingConfigs(20, 10)
{
}

BuddyClient::~BuddyClient()
{
}

// Entry point for received messages. The length is checked here, before Dispatch, because most
// handlers get no length and read at fixed offsets.
void BuddyClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    if (data == _null || length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    if (AcceptMessage(message, length, BuddyMessageLength))
        Dispatch(sender, message, length);
}

// The first byte is the operation. One without a case is ignored without a log line.
void BuddyClient::Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    switch (data[0])
    {
    case BP_OP_LOGIN_ANSWER: HandleLoginRes(sender, data); break;
    case BP_OP_LOGOUT_ANSWER: HandleLogoutRes(sender, data); break;
    case BP_OP_BUDDY_LIST: HandleBuddyList(sender, data); break;
    case BP_OP_BUDDY_STATE: HandleBuddyState(sender, data); break;
    case BP_OP_MODIFY_ANSWER: HandleModifyRes(sender, data); break;
    case BP_OP_CONFIG_STATUS_ANSWER: HandleConfigureRes(sender, data); break;
    case BP_OP_BUDDY_DATA: HandleBuddyData(sender, data); break;
    case BP_OP_TRANSFER: HandleSendDataToUserReq(sender, data, length); break;
    case BP_OP_TRANSFER_ANSWER: HandleSendDataToUserRes(sender, data); break;
    case BP_OP_MESSAGE: HandleQueryMsgRes(sender, data, length); break;
    case BP_OP_MESSAGE_HEADERS: HandleSyncMessage(sender, data, length); break;
    case BP_OP_DELETE_MESSAGE_ANSWER: HandleDeleteMessageRes(sender, data); break;
    }
}

// Searches the cache from the front and takes the first entry with the buddy's id. On a miss it
// returns 0 and leaves the buddy's names as they were.
_bool BuddyClient::TakeCachedNames(BuddyInfo& buddy)
{
    const Tessik::Array<AccountNameEntry>& names = m_pFramework->GetAccountNames();
    for (_dword i = 0; i < names.Number(); i++)
    {
        if (names[i].m_AccountID != buddy.m_BuddyID)
            continue;
        buddy.m_AccountName = names[i].m_AccountName;
        buddy.m_NickName = names[i].m_NickName;
        buddy.m_NameValue = names[i].m_NameValue;
        return _true;
    }
    return _false;
}

// Does not stop at the first match, since the same id can stand in the list under more than one
// entry type.
void BuddyClient::RefreshBuddyNames(_dword buddyID)
{
    for (_dword i = 0; i < m_Buddies.Number(); i++)
    {
        if (m_Buddies[i].m_BuddyID == buddyID)
            TakeCachedNames(m_Buddies[i]);
    }
}

// Returns the first entry with this id, whatever its type. The pointer leads into m_Buddies, so do
// not keep it across an append or a removal.
BuddyInfo* BuddyClient::FindBuddy(_dword buddyID)
{
    for (_dword i = 0; i < m_Buddies.Number(); i++)
    {
        if (m_Buddies[i].m_BuddyID == buddyID)
            return &m_Buddies[i];
    }
    return _null;
}

void BuddyClient::RemoveBuddies(_dword buddyID, _bool blackListOnly)
{
    // Runs backwards so that a removal shifts only entries already visited. Going forwards with
    // matches at 1 and 2, removing 1 would move the second match to 1 and the loop would step over
    // it.
    for (_dword i = m_Buddies.Number(); i > 0; i--)
    {
        const BuddyInfo& buddy = m_Buddies[i - 1];
        if (buddy.m_BuddyID == buddyID && (!blackListOnly || buddy.m_EntryType == BuddyInfo::_TYPE_BLACK_LIST))
            m_Buddies.Remove(i - 1);
    }
}

// Unlike RemoveBuddies, this matches one exact entry type, so entries of the same id under other
// types stay. It runs backwards for the same reason.
void BuddyClient::RemoveBuddiesOfType(_dword buddyID, _dword entryType)
{
    for (_dword i = m_Buddies.Number(); i > 0; i--)
    {
        if (m_Buddies[i - 1].m_BuddyID == buddyID && m_Buddies[i - 1].m_EntryType == entryType)
            m_Buddies.Remove(i - 1);
    }
}

}
