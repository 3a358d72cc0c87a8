// BuddyClient: the requests to the current buddy master (login, the list's
// changes, the status, logout and the stored messages) and the answers to
// them.
#include "qlserver/clienthelper/BP/BuddyClient.h"

#include "qlserver/clienthelper/AP/AccountRecords.h"
#include "qlserver/clienthelper/BP/BuddyWire.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Builds the requests to the buddy server and handles their answers. A request starts with a
// header whose context comes back at byte 4 of the login, modify and configure answers, which ties
// each answer to its request. Adding by name may first need an account lookup, so the name waits
// in m_PendingAdds until OnAccountIDResolved sends the real request; data waiting in
// m_PendingSends is released the same way. Status changes wait in m_PendingConfigs until
// HandleConfigureRes removes them by handle.
enum : _byte
{
    _MODIFY_VERSION = 2,
    _MODIFY_ADD = 1,
    _MODIFY_REMOVE = 2,
    _MODIFY_BLACK_LIST_ADD = 4,
    _MODIFY_BLACK_LIST_REMOVE = 5,
};

enum : _dword
{
    // The mask bit that lets ConfigStatus send its buffer; without it the buffer argument is
    // ignored.
    _CONFIG_WITH_BUFFER = 0x2,
};

}

_bool BuddyClient::LoginServer(_dword context, _dword initialStatus)
{
    // Zeroed so that the bytes after the status go out as 0. The status itself is cut to its low
    // byte.
    _byte request[BP_LOGIN_SIZE] = {};
    WriteHeader(request, BP_OP_LOGIN, 1, context);
    request[8] = (_byte) initialStatus;
    return SendPacket(request, sizeof(request), L"Login Server, InitStatus: %d, BufferLen: %d", initialStatus, 0);
}

namespace
{

// A modify request: {header, buddy id, type}.
struct ModifyRequest
{
    // m_Bytes() zeroes the array, so bytes 13 to 15 after the type are sent as 0.
    explicit ModifyRequest(_dword context, _dword buddyID, _byte type) : m_Bytes()
    {
        WriteHeader(m_Bytes, BP_OP_MODIFY, _MODIFY_VERSION, context);
        WriteAt<_dword>(m_Bytes, 8, buddyID);
        m_Bytes[12] = type;
    }

    _byte m_Bytes[BP_MODIFY_SIZE];
};

// A request of the header and one value (the logout: the header alone).
struct SmallRequest
{
    explicit SmallRequest(_byte op, _dword value) : m_Bytes()
    {
        // The context is 0, so an answer to a message request is recognised by the message ID it
        // carries, not by a context.
        WriteHeader(m_Bytes, op, 1, 0);
        WriteAt<_dword>(m_Bytes, 8, value);
    }

    _byte m_Bytes[BP_SMALL_REQUEST];
};

}

_bool BuddyClient::AddBuddy(_dword context, _dword buddyID, const _char* name)
{
    const ModifyRequest request(context, buddyID, _MODIFY_ADD);
    // The name serves the log alone; the request carries just the ID. A null name is replaced
    // because the format prints it with %s.
    return SendPacket(request.m_Bytes, BP_MODIFY_SIZE, L"Add Buddy %d %s", buddyID, name != _null ? name : L"");
}

_bool BuddyClient::RemoveBuddy(_dword context, _dword buddyID)
{
    const ModifyRequest request(context, buddyID, _MODIFY_REMOVE);
    return SendPacket(request.m_Bytes, BP_MODIFY_SIZE, L"Remove Buddy %d", buddyID);
}

_bool BuddyClient::AddToBlackList(_dword context, _dword buddyID)
{
    const ModifyRequest request(context, buddyID, _MODIFY_BLACK_LIST_ADD);
    return SendPacket(request.m_Bytes, BP_MODIFY_SIZE, L"Add %d To Black List ", buddyID);
}

_bool BuddyClient::RemoveFromBlackList(_dword context, _dword buddyID)
{
    const ModifyRequest request(context, buddyID, _MODIFY_BLACK_LIST_REMOVE);
    return SendPacket(request.m_Bytes, BP_MODIFY_SIZE, L"Remove %d From Black List ", buddyID);
}

// Sends the request at once when the name is among the host's known accounts, and otherwise waits
// for a lookup. Either way it returns 1, which means the add was taken up, not that it succeeded;
// the outcome comes through OnAddBuddyRes.
_dword BuddyClient::AddBuddyByName(const _char* accountName)
{
    const Tessik::String name(accountName != _null ? accountName : L"");
    const Tessik::Array<AccountNameEntry>& names = m_pFramework->GetAccountNames();
    for (_dword i = 0; i < names.Number(); i++)
    {
        if (names[i].m_AccountName == name.Text())
        {
            AddBuddy(0, names[i].m_AccountID, L"");
            return 1;
        }
    }
    const PendingAdd pending = { name, m_pFramework->NextRequestSerial() };
    // Queued before the lookup starts, because OnAccountIDResolved ignores a name that is not
    // pending.
    m_PendingAdds.Append(pending);
    m_pFramework->LookUpAccountID(_LOOKUP_ADD_BUDDY, name.Text());
    return 1;
}

// Returns the handle that OnConfigureRes will later report, or 0 when the buffer is too long. The
// handle is returned whatever SendPacket says.
_dword BuddyClient::ConfigStatus(_dword mask, _dword status, const void* buffer, _dword length)
{
    const _dword carried = (mask & _CONFIG_WITH_BUFFER) != 0 && buffer != _null ? length : 0;
    // The sum is made in 64 bits because it could wrap in 32: a length of 0xFFFFFFF8 plus 19 would
    // come out as 11 and pass the test.
    if ((_qword) BP_CONFIG_FIXED + carried > 0x7FFFFFFF)
    {
        LogError(L"ConfigStatus, Buffer Too Long: %d", length);
        return 0;
    }
    PendingConfig pending = { m_pFramework->NextRequestSerial(), Tessik::Array<_byte>(BP_CONFIG_FIXED + carried, 10) };
    // Fills the array to its full size so that &m_Copy[0] can be written as one block. The buffer
    // starts at 16 but the fixed size is 19, so 3 zero bytes follow it: 5 bytes of buffer make a
    // 24-byte request with data in bytes 16 to 20.
    for (_dword i = 0; i < BP_CONFIG_FIXED + carried; i++)
        pending.m_Copy.Append(0);
    _byte* request = &pending.m_Copy[0];
    WriteHeader(request, BP_OP_CONFIG_STATUS, 1, pending.m_Handle);
    // On the wire the mask has 16 bits and the status 8; higher bits are dropped.
    WriteAt<_word>(request, 8, (_word) mask);
    request[10] = (_byte) status;
    WriteAt<_dword>(request, 12, carried);
    if (carried != 0)
        Tessik::Memory::MemCpy(request + BP_CONFIG_BUFFER, buffer, carried);
    // Recorded before sending, so that the answer finds its handle in the list.
    m_PendingConfigs.Append(pending);
    SendPacket(request, BP_CONFIG_FIXED + carried, L"Config Buddy Type: %d, status: %d, bufferlen: %d", mask, status,
               carried);
    return pending.m_Handle;
}

_bool BuddyClient::Logout()
{
    const SmallRequest request(BP_OP_LOGOUT, 0);
    // Only the 8 header bytes are sent; the value that SmallRequest wrote after them stays behind.
    return SendPacket(request.m_Bytes, BP_HEADER, L"Logout");
}

_bool BuddyClient::QueryMessage(_dword messageID)
{
    const SmallRequest request(BP_OP_QUERY_MESSAGE, messageID);
    return SendPacket(request.m_Bytes, BP_SMALL_REQUEST, L"QueryMessage, MessageID: %d", messageID);
}

_bool BuddyClient::DeleteMessage(_dword messageID)
{
    const SmallRequest request(BP_OP_DELETE_MESSAGE, messageID);
    return SendPacket(request.m_Bytes, BP_SMALL_REQUEST, L"Delete Message: %d", messageID);
}

void BuddyClient::HandleLoginRes(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword context = ReadAt<_dword>(data, 4);
    const _dword result = ReadAt<_dword>(data, 8);
    LogRecv(result, sender, L"Login res");
    // Set before the UI is told, so that a request made from the callback already has its server.
    SetCurrentServer(sender);
    if (m_pUI != _null)
        m_pUI->OnLoginServerRes(context, result, sender->m_Field2);
}

void BuddyClient::HandleLogoutRes(const QLFC::QLUID* sender, const _byte* data)
{
    LogRecv(ReadAt<_dword>(data, 8), sender, L"Logout res");
}

void BuddyClient::HandleConfigureRes(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword handle = ReadAt<_dword>(data, 4);
    const _dword result = ReadAt<_dword>(data, 8);
    LogRecv(result, sender, L"HandleConfigureRes");
    _bool found = _false;
    // The loop ends at the first match, so the shift of indexes caused by Remove does no harm. An
    // unknown handle is logged, yet the UI still gets the result.
    for (_dword i = 0; i < m_PendingConfigs.Number() && !found; i++)
    {
        if (m_PendingConfigs[i].m_Handle != handle)
            continue;
        m_PendingConfigs.Remove(i);
        found = _true;
    }
    if (!found)
        LogError(L"HandleConfigureRes error Callback");
    if (m_pUI != _null)
        m_pUI->OnConfigureRes(handle, result);
}

void BuddyClient::HandleModifyRes(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword context = ReadAt<_dword>(data, 4);
    const _dword buddyID = ReadAt<_dword>(data, 8);
    const _byte type = data[12];
    const _dword result = ReadAt<_dword>(data, 16);
    LogRecv(result, sender, L"Modify Buddy Res, Buddy: %d, type: %d, Result: %d", buddyID, type, result);
    const _bool modified = result == _RESULT_MODIFIED;
    switch (type)
    {
    case _MODIFY_ADD:
        // The check for an existing entry keeps a repeated add, or one that a notice has already
        // listed, from making a duplicate.
        if (modified && FindBuddy(buddyID) == _null)
        {
            BuddyInfo buddy;
            buddy.m_BuddyID = buddyID;
            TakeCachedNames(buddy);
            m_Buddies.Append(buddy);
        }
        if (m_pUI != _null)
            m_pUI->OnAddBuddyRes(context, result, buddyID, 0);
        return;
    case _MODIFY_REMOVE:
    case _MODIFY_BLACK_LIST_REMOVE:
        // Both removals share this path; the flag tells RemoveBuddies whether the black-list entry
        // is meant. A refused request leaves the list as it was.
        if (modified)
            RemoveBuddies(buddyID, type == _MODIFY_BLACK_LIST_REMOVE);
        if (m_pUI != _null)
            m_pUI->OnRemoveBuddyRes(context, result, buddyID, 0);
        return;
    // The list is not changed here. The UI gets the same callback as for a plain add, so only the
    // context it chose can tell the two apart.
    case _MODIFY_BLACK_LIST_ADD:
        if (m_pUI != _null)
            m_pUI->OnAddBuddyRes(context, result, buddyID, 0);
        return;
    }
    LogError(L"ModifyBuddyRes ModifyType Error: %d", type);
}

void BuddyClient::OnAccountIDResolved(_dword kind, const _char* accountName, _dword accountID)
{
    const Tessik::String name(accountName != _null ? accountName : L"");
    if (kind == _LOOKUP_ADD_BUDDY)
    {
        _bool pending = _false;
        // Runs backwards so that Remove does not move entries still to be checked. All adds
        // waiting for this name are taken out together and lead to one request: two calls for the
        // same name send one AddBuddy.
        for (_dword i = m_PendingAdds.Number(); i > 0; i--)
        {
            if (m_PendingAdds[i - 1].m_AccountName == name.Text())
            {
                m_PendingAdds.Remove(i - 1);
                pending = _true;
            }
        }
        if (!pending)
            return;
        // An account ID of 0 means that the name was not found.
        if (accountID != 0)
            AddBuddy(0, accountID, L"");
        else if (m_pUI != _null)
            m_pUI->OnAddBuddyRes(_LOOKUP_ADD_BUDDY, _RESULT_NO_SUCH_USER, 0, 0);
        return;
    }
    if (kind != _LOOKUP_SEND_DATA)
        return;
    Tessik::Array<PendingSend> sends(20, 10);
    // The matching sends move to a local array before any is sent, so sending never works on the
    // list being walked. The index advances only when nothing was removed, which keeps the sends
    // in their original order.
    for (_dword i = 0; i < m_PendingSends.Number();)
    {
        if (m_PendingSends[i].m_AccountName == name.Text())
        {
            sends.Append(m_PendingSends[i]);
            m_PendingSends.Remove(i);
        }
        else
            i++;
    }
    if (sends.Number() == 0)
        return;
    // One failure is reported for the name, however many sends were waiting for it.
    if (accountID == 0)
    {
        if (m_pUI != _null)
            m_pUI->OnSendDataToUserRes(_RESULT_RELAY_FAILED, 0);
        return;
    }
    for (_dword i = 0; i < sends.Number(); i++)
    {
        const Tessik::Array<_byte>& bytes = sends[i].m_Data;
        SendDataToUser(accountID, sends[i].m_Value, bytes.Number() != 0 ? &bytes[0] : _null, bytes.Number());
    }
}

}
