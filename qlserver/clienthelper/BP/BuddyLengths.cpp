// The length table of the buddy service's incoming messages.
#include "qlserver/clienthelper/BP/BuddyLengths.h"

#include "Utils/LSArray.h"

#include <initializer_list>

#include "qlserver/clienthelper/BP/BuddyWire.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Works out how long each incoming buddy message must be, from its op and from the counts and
// arrays inside it. BuddyMessageLength picks the rule; the helpers add the variable parts to a
// fixed size in 64 bits. A message too short to hold its own counts gets an expected length
// greater than its real one, so it cannot match. An array that does not fit gives _INVALID_LENGTH.
// The handlers rely on these checks and read without their own.
typedef QLFC::Utils::LSArray<_byte> Bytes;
typedef QLFC::Utils::LSArray<_word> Units;

// The bytes of the array of T at data + offset, which ends at end; invalid
// when it does not fit or its elements would start inside its header.
template <typename T>
_qword ArrayBytes(const _byte* data, _dword offset, const _byte* end)
{
    // The array's header must already lie within the message; callers make sure by comparing the
    // length with the fixed size first.
    if (!QLFC::Utils::HasArrayOffset(data + offset))
        return MessageLength::_INVALID_LENGTH;
    const int bytes = reinterpret_cast<const QLFC::Utils::LSArray<T>*>(data + offset)->Validate(end);
    return bytes < 0 ? MessageLength::_INVALID_LENGTH : (_qword) bytes;
}

// fixed + the value at offset; fixed alone while the value is not there.
_qword FixedPlus(const _byte* data, _dword length, _dword fixed, _dword offset, _dword width)
{
    if (length < offset + width)
        return fixed;
    // Widened before adding, so a value near 0xFFFFFFFF cannot wrap round to a small length.
    return (_qword) fixed + (width == 2 ? ReadAt<_word>(data, offset) : ReadAt<_dword>(data, offset));
}

// fixed + the arrays of T at offsets; each must lie within the message.
template <typename T>
_qword PlusArrays(_qword expected, const _byte* data, const _byte* end, std::initializer_list<_dword> offsets)
{
    for (_dword offset : offsets)
    {
        const _qword bytes = ArrayBytes<T>(data, offset, end);
        // expected may arrive invalid from an earlier call, as in StoredMessageLength. Adding to
        // it would turn the marker into an ordinary number.
        if (bytes == MessageLength::_INVALID_LENGTH || expected == MessageLength::_INVALID_LENGTH)
            return MessageLength::_INVALID_LENGTH;
        expected += bytes;
    }
    return expected;
}

_qword StoredMessageLength(const _byte* data, _dword length)
{
    if (length < BP_MESSAGE_FIXED)
        return BP_MESSAGE_FIXED;
    const _byte* end = data + length;
    // The offsets are those of the four texts that HandleQueryMsgRes reads. With texts of 10, 0, 6
    // and 0 bytes and a content of 4, the message must be 64 + 16 + 4 = 84 bytes long.
    const _qword texts = PlusArrays<_word>(BP_MESSAGE_FIXED, data, end, { 24, 32, 40, 48 });
    return PlusArrays<_byte>(texts, data, end, { BP_MESSAGE_CONTENT });
}

// Measures one entry for ValidateEach: its fixed part plus its title, or -1 when it does not fit
// in the remaining bytes. The size check comes first because the title's header lies inside the
// fixed part.
int HeaderEntryLength(const _byte* entry, _dword remaining)
{
    if (remaining < BP_HEADER_ENTRY_FIXED || !QLFC::Utils::HasArrayOffset(entry + BP_HEADER_ENTRY_TITLE))
        return -1;
    const int title = reinterpret_cast<const Units*>(entry + BP_HEADER_ENTRY_TITLE)->Validate(entry + remaining);
    if (title < 0 || (_qword) BP_HEADER_ENTRY_FIXED + (_qword) title > remaining)
        return -1;
    return BP_HEADER_ENTRY_FIXED + title;
}

_qword HeadersLength(const _byte* data, _dword length)
{
    if (length < BP_HEADERS_FIXED)
        return BP_HEADERS_FIXED;
    if (!QLFC::Utils::HasArrayOffset(data + BP_HEADER))
        return MessageLength::_INVALID_LENGTH;
    // Entries have no common size, so each is measured in turn. Two entries with titles of 10 and
    // 0 bytes give 16 + 46 + 36 = 98.
    const int bytes = reinterpret_cast<const Bytes*>(data + BP_HEADER)->ValidateEach(data + length, HeaderEntryLength);
    return bytes < 0 ? MessageLength::_INVALID_LENGTH : (_qword) BP_HEADERS_FIXED + (_qword) bytes;
}

_qword TransferLength(const _byte* data, _dword length)
{
    if (length < BP_TRANSFER_FIXED)
        return BP_TRANSFER_FIXED;
    // The fixed 88 bytes include the array's header at 80, so only its elements are added.
    return PlusArrays<_byte>(BP_TRANSFER_FIXED, data, data + length, { BP_TRANSFER_ARRAY });
}

}

MessageLength BuddyMessageLength(const _byte* data, _dword length)
{
    switch (data[0])
    {
    case BP_OP_LOGIN_ANSWER: return { L"HandleLoginServerRes", L"BP_Login_Res", 12 };
    case BP_OP_LOGOUT_ANSWER: return { L"HandleLogoutServerRes", L"BP_Logout_Res", 12 };
    case BP_OP_BUDDY_LIST:
    {
        // A fixed part of 0 makes FixedPlus return the bare count, or 0 when the count is missing.
        // Three entries need 16 + 3 * 8 = 40 bytes.
        const _qword count = FixedPlus(data, length, 0, 10, 2);
        return { L"HandleBuddyListRecv", L"BP_SyncBuddyList_Req", BP_LIST_FIXED + BP_LIST_ENTRY * count };
    }
    case BP_OP_BUDDY_STATE:
        return { L"HandleBuddyStateNotice", L"BP_SyncBuddyStatus_Req", FixedPlus(data, length, BP_STATE_FIXED, 20, 4) };
    case BP_OP_MODIFY_ANSWER: return { L"HandleModifyBuddyRes", L"BP_ModifyBuddy_Res", 20 };
    case BP_OP_CONFIG_STATUS_ANSWER: return { L"HandleConfigureRes", L"BP_ConfigStatus_Res", 12 };
    case BP_OP_BUDDY_DATA:
        return { L"HandleBuddyDataRecv", L"BP_SendBuddyData_Req", FixedPlus(data, length, BP_DATA_FIXED, 20, 4) };
    case BP_OP_TRANSFER:
        return { L"HandleSendDataToUserReq", L"BP_TransferClientData_Req", TransferLength(data, length) };
    case BP_OP_TRANSFER_ANSWER: return { L"HandleSendDataToUserRes", L"BP_TransferClientData_Res", 80 };
    case BP_OP_MESSAGE: return { L"HandleQueryMsgRes", L"BP_ReceiveMessage_Res", StoredMessageLength(data, length) };
    case BP_OP_MESSAGE_HEADERS:
        return { L"HandleSyncMessage", L"BP_SyncMessageHeader_Req", HeadersLength(data, length) };
    case BP_OP_DELETE_MESSAGE_ANSWER: return { L"HandleDeleteMessageRes", L"BP_DeleteMessage_Res", 16 };
    }
    return { _null, _null, 0 };
}

}
