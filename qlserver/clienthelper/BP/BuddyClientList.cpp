// BuddyClient: the buddy list's notices (list changes and status changes).
#include "qlserver/clienthelper/BP/BuddyClient.h"

#include "qlserver/clienthelper/BP/BuddyWire.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Applies the buddy server's list and state notices to m_Buddies. A list notice adds entries, or
// removes those of one ID and type, and asks the host for names that are not cached; a state
// notice changes one buddy's status bits and buffer, or drops the buddy. Both handlers change
// m_Buddies first and call m_pUI last, so the UI is told once the list is up to date. They read
// fields at fixed offsets without checking lengths, so the message must already have the length
// that BuddyMessageLength gives.
enum : _dword
{
    _SYNC_ADD = 1,
    _SYNC_DELETE = 2,
    _CONTEXT_BUDDY_NAMES = 1,
    _MASK_HIDDEN = 0x1,
    _MASK_BUFFER = 0x2,
    _MASK_ADMIN_HIDDEN = 0x4,
    _MASK_REMOVED = 0x4000,
    _MASK_INITIAL = 0x8000,
};

const _char* TrueOrFalse(_bool value)
{
    return value ? L"True" : L"False";
}

void SetFlag(_dword& flags, _dword flag, _bool set)
{
    // Other bits keep their values: flags 0x5 with flag 0x4 and set false give 0x1.
    flags = set ? flags | flag : flags & ~flag;
}

void TakeBuffer(BuddyInfo& buddy, const _byte* buffer, _dword length)
{
    // The old bytes go first, so a length of 0 leaves the buffer empty. The bytes are copied
    // because the source points into the received message.
    buddy.m_Buffer.RemoveAll();
    for (_dword i = 0; i < length; i++)
        buddy.m_Buffer.Append(buffer[i]);
}

}

void BuddyClient::HandleBuddyList(const QLFC::QLUID* sender, const _byte* data)
{
    const _word total = ReadAt<_word>(data, 8);
    const _word count = ReadAt<_word>(data, 10);
    const _byte syncType = data[12];
    LogRecvNoResult(sender, L"Recv Buddy List, Number: %d, Total: %d, SyncType: %d(1:Add,2:Del)", count, total,
                    syncType);
    Tessik::Array<BuddyInfo> result(20, 10);
    if (syncType == _SYNC_ADD)
    {
        Tessik::Array<_dword> unnamed(20, 10);
        for (_dword i = 0; i < count; i++)
        {
            // Entry 2 starts at 16 + 2 * 8 = 32, with its ID at 32 and its type at 36.
            const _dword entry = BP_LIST_FIXED + i * BP_LIST_ENTRY;
            BuddyInfo buddy;
            buddy.m_BuddyID = ReadAt<_dword>(data, entry);
            buddy.m_EntryType = data[entry + 4];
            // A new entry counts as hidden until a state notice sets its status.
            buddy.m_Status = BuddyInfo::_STATUS_HIDDEN;
            if (!TakeCachedNames(buddy))
                unnamed.Append(buddy.m_BuddyID);
            LogInfo(L"Get Buddy: %d, %s, Type: %d", buddy.m_BuddyID, buddy.m_AccountName.Text(), buddy.m_EntryType);
            // The search must come before the Append below, or it could find the new entry itself.
            // A black-list entry also hides the buddy that is already listed under the same ID.
            BuddyInfo* known = FindBuddy(buddy.m_BuddyID);
            if (buddy.m_EntryType == BuddyInfo::_TYPE_BLACK_LIST && known != _null)
                known->m_Status |= BuddyInfo::_STATUS_HIDDEN;
            m_Buddies.Append(buddy);
            result.Append(buddy);
        }
        // One lookup covers the whole notice. The check is needed because &unnamed[0] has no
        // element to point at when every name was cached.
        if (unnamed.Number() != 0)
            m_pFramework->LookUpAccountNames(_CONTEXT_BUDDY_NAMES, unnamed.Number(), &unnamed[0]);
    }
    else if (syncType == _SYNC_DELETE && count != 0)
    {
        // A count of 0 never gets here: such a message may end at byte 16, where the first entry
        // would start.
        BuddyInfo buddy;
        buddy.m_BuddyID = ReadAt<_dword>(data, BP_LIST_FIXED);
        buddy.m_EntryType = data[BP_LIST_FIXED + 4];
        result.Append(buddy);
        RemoveBuddiesOfType(buddy.m_BuddyID, buddy.m_EntryType);
    }
    if (m_pUI != _null)
        m_pUI->OnBuddyListRecv(syncType, total, &result);
}

void BuddyClient::HandleBuddyState(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword buddyID = ReadAt<_dword>(data, 8);
    const _dword mask = ReadAt<_dword>(data, 12);
    const _dword status = ReadAt<_dword>(data, 16);
    const _dword length = ReadAt<_dword>(data, 20);
    const _byte* buffer = data + BP_STATE_BUFFER;
    LogRecvNoResult(sender, L"Buddy State Change, AccountID: %d,SyncType: %d , Status: %d, BufferLen: %d", buddyID,
                    mask, status, length);
    // An initial notice may be the first word of a buddy. The entry is added here so that the
    // FindBuddy below finds it and ApplyState fills in its status and buffer.
    if (FindBuddy(buddyID) == _null && mask == _MASK_INITIAL)
    {
        BuddyInfo buddy;
        buddy.m_BuddyID = buddyID;
        TakeCachedNames(buddy);
        m_Buddies.Append(buddy);
    }
    if (mask == _MASK_REMOVED)
    {
        if (FindBuddy(buddyID) == _null)
            LogError(L"HandleBuddyStateNotice No Buddy: %d", buddyID);
        // Passes the same flag as the answer to a plain removal does in HandleModifyRes, not the
        // one for the black list.
        RemoveBuddies(buddyID, _false);
    }
    else if (BuddyInfo* buddy = FindBuddy(buddyID))
        ApplyState(*buddy, mask, status, buffer, length);
    if (m_pUI != _null)
        m_pUI->OnBuddyStateNotice(buddyID, mask, status, length != 0 ? buffer : _null, length);
}

void BuddyClient::ApplyState(BuddyInfo& buddy, _dword mask, _dword status, const _byte* buffer, _dword length)
{
    // An initial notice replaces the status and the buffer as a whole. For other masks each bit
    // names one part to update: mask 0x5 with status 0x4 clears hidden, sets admin hidden and
    // leaves the buffer alone.
    if (mask == _MASK_INITIAL)
    {
        LogInfo(L"Buddy %d Status Change, Init", buddy.m_BuddyID);
        buddy.m_Status = status;
        TakeBuffer(buddy, buffer, length);
        return;
    }
    if ((mask & _MASK_HIDDEN) != 0)
    {
        SetFlag(buddy.m_Status, BuddyInfo::_STATUS_HIDDEN, (status & BuddyInfo::_STATUS_HIDDEN) != 0);
        LogInfo(L"Buddy %d Status Change, Hide, Set: %s", buddy.m_BuddyID,
                TrueOrFalse((status & BuddyInfo::_STATUS_HIDDEN) != 0));
    }
    if ((mask & _MASK_ADMIN_HIDDEN) != 0)
    {
        SetFlag(buddy.m_Status, BuddyInfo::_STATUS_ADMIN_HIDDEN, (status & BuddyInfo::_STATUS_ADMIN_HIDDEN) != 0);
        LogInfo(L"Buddy %d Status Change, Admin Hide, Set: %s", buddy.m_BuddyID,
                TrueOrFalse((status & BuddyInfo::_STATUS_ADMIN_HIDDEN) != 0));
    }
    if ((mask & _MASK_BUFFER) != 0)
    {
        LogInfo(L"Buddy %d Status Change, Buffer, Length: %d", buddy.m_BuddyID, length);
        TakeBuffer(buddy, buffer, length);
    }
}

}
