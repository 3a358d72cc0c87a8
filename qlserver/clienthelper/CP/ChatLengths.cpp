// The length table of the chat service's incoming messages.
#include "qlserver/clienthelper/CP/ChatLengths.h"

#include "Source/Common/Memory/Memory.h"
#include "Utils/LSArray.h"

#include "qlserver/clienthelper/CP/ChatMessages.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Works out how many bytes an incoming chat message must have, from its op byte and from the
// lengths and arrays inside it. ChatMessageLength picks the case; the helpers before it do the
// sums for messages that end in a byte block, an array or a run of entries. A message shorter than
// its fixed part yields the fixed size, which is more than arrived, and an array that fails its
// check yields _INVALID_LENGTH. Totals are summed in 64 bits, so a huge 32-bit length from the
// wire cannot wrap round to a small one.
typedef QLFC::Utils::LSArray<_byte> ByteArray;

// fixed + the value of width bytes at offset, when the fixed part is there.
_qword FixedPlusField(const _byte* data, _dword length, _dword fixed, _dword offset, _dword width)
{
    // The length field lies inside the fixed part, so it may be read only once that part has
    // arrived.
    if (length < fixed)
        return fixed;
    // For op 12, fixed is 26 and the word at 24 holds the data size: a value of 74 gives 100.
    return (_qword) fixed + (width == 2 ? ReadAt<_word>(data, offset) : ReadAt<_dword>(data, offset));
}

// fixed + the bytes of the array of fixed-size elements at offset.
template <typename Element>
_qword FixedPlusArray(const _byte* data, _dword length, _dword fixed, _dword offset)
{
    if (length < fixed)
        return fixed;
    if (!QLFC::Utils::HasArrayOffset(data + offset))
        return MessageLength::_INVALID_LENGTH;
    // The array header sits at offset, but its elements may reach up to the end of the message, so
    // that end is the bound.
    const int bytes = reinterpret_cast<const QLFC::Utils::LSArray<Element>*>(data + offset)->Validate(data + length);
    return bytes < 0 ? MessageLength::_INVALID_LENGTH : (_qword) fixed + (_qword) bytes;
}

// fixed + the bytes of the array of variable entries at offset.
_qword FixedPlusEntries(const _byte* data, _dword length, _dword fixed, _dword offset,
                        ByteArray::LengthFunction entryLength)
{
    if (length < fixed)
        return fixed;
    if (!QLFC::Utils::HasArrayOffset(data + offset))
        return MessageLength::_INVALID_LENGTH;
    // Entries differ in size, so entryLength is asked for each one; it returns -1 when an entry
    // does not fit in the bytes that remain.
    const int bytes = reinterpret_cast<const ByteArray*>(data + offset)->ValidateEach(data + length, entryLength);
    return bytes < 0 ? MessageLength::_INVALID_LENGTH : (_qword) fixed + (_qword) bytes;
}

int UserEntryLength(const _byte* entry, _dword remaining)
{
    if (remaining < sizeof(CPUserEntry))
        return -1;
    CPUserEntry user;
    // Copied out because an entry can start at any address: the entries before it have variable
    // sizes.
    Tessik::Memory::MemCpy(&user, entry, sizeof(user));
    // 30 fixed bytes plus the three variable parts: a nick of 10 bytes, a name of 8 and a buffer
    // of 4 give 52.
    const _qword size = (_qword) sizeof(CPUserEntry) + user.m_NickBytes + user.m_NameBytes + user.m_BufferLength;
    return size > remaining ? -1 : (int) size;
}

enum
{
    // The fixed part ends with the array header of the buffer, bytes 16 to 23.
    _RELOAD_ENTRY_FIXED = 24,
    _RELOAD_BUFFER_OFFSET = 16,
};

int ReloadEntryLength(const _byte* entry, _dword remaining)
{
    if (remaining < _RELOAD_ENTRY_FIXED)
        return -1;
    const ByteArray* buffer = reinterpret_cast<const ByteArray*>(entry + _RELOAD_BUFFER_OFFSET);
    if (!QLFC::Utils::HasArrayOffset(entry + _RELOAD_BUFFER_OFFSET))
        return -1;
    // The bound is the end of what remains of the message, not of this entry, whose size is only
    // known from the result.
    const int bytes = buffer->Validate(entry + remaining);
    if (bytes < 0)
        return -1;
    const _qword size = (_qword) _RELOAD_ENTRY_FIXED + (_qword) bytes;
    return size > remaining ? -1 : (int) size;
}

// Op 37: the header, then n entries of 18 bytes and their names; the walk
// stops at the end of the message.
_qword AllAreasLength(const _byte* data, _dword length)
{
    if (length < sizeof(CPAllAreasHeader))
        return sizeof(CPAllAreasHeader);
    const _dword count = ReadAt<_dword>(data, offsetof(CPAllAreasHeader, m_Count));
    _qword position = sizeof(CPAllAreasHeader);
    for (_dword i = 0; i < count; i++)
    {
        // Checks only the fixed 18 bytes. A name that runs past the end pushes position beyond
        // length, so the next pass fails here or, after the last entry, the returned total exceeds
        // length.
        if (position + sizeof(CPAreaEntry) > length)
            return MessageLength::_INVALID_LENGTH;
        // From 12, entries with names of 4 and 6 bytes move position to 34 and then to 58.
        position += sizeof(CPAreaEntry) + ReadAt<_word>(data, (_dword) position + offsetof(CPAreaEntry, m_NameBytes));
    }
    return position;
}

}

MessageLength ChatMessageLength(const _byte* data, _dword length)
{
    // Reads the op without looking at length, so the caller must pass at least one byte.
    switch (data[0])
    {
    case CP_OP_AREA_LIST:
        // With a count of 3 this is 16 + 3 * 12 = 52 bytes.
        return { L"OnGetAreaListResult", L"CP_SynAreaList_Req_Header",
                 length < sizeof(CPAreaListHeader)
                     ? sizeof(CPAreaListHeader)
                     : sizeof(CPAreaListHeader) +
                           (_qword) sizeof(CPAreaCounts) * ReadAt<_dword>(data, offsetof(CPAreaListHeader, m_Count)) };
    case CP_OP_ROOM_LIST:
        return { L"OnGetRoomListResult", L"CP_SyncRoomList_Req",
                 FixedPlusArray<RoomRecord>(data, length, sizeof(CPRoomListHeader),
                                            offsetof(CPRoomListHeader, m_RoomsNumber)) };
    case CP_OP_CREATE_ROOM_ANSWER: return { L"OnCreateRoomResult", L"CP_CreateRoom_Res", sizeof(CPCreateRoomAnswer) };
    case CP_OP_JOIN_ROOM_ANSWER: return { L"OnJoinRoomResult", L"CP_JoinRoom_Res", sizeof(CPJoinRoomAnswer) };
    case CP_OP_ROOM_DATA: return { L"OnRecvData", L"CP_RoomSendData_Req", FixedPlusField(data, length, 26, 24, 2) };
    case CP_OP_ROOM_DATA_ANSWER: return { L"OnRecvMsgRes", L"CP_RoomSendData_Res", 24 };
    case CP_OP_ROOM_COMMAND: return { L"OnRecvCmd", L"CP_SendRoomCmd_Req", FixedPlusField(data, length, 21, 17, 4) };
    case CP_OP_ROOM_COMMAND_ANSWER: return { L"OnSendCmdResult", L"CP_SendRoomCmd_Res", 17 };
    case CP_OP_QUIT_ROOM_ANSWER: return { L"OnQuitRoom", L"CP_QuitRoom_Res", sizeof(CPQuitRoomAnswer) };
    case CP_OP_USER_INFO_ANSWER:
        return { L"OnUserInfoRecv", L"CP_Proto_QueryUserInfo_Res_Header", FixedPlusField(data, length, 64, 60, 4) };
    case CP_OP_ROOM_INFO_ANSWER:
        return { L"OnRoomInfoRecv", L"CP_Proto_QueryRoomInfo_Res", FixedPlusField(data, length, 116, 112, 4) };
    case CP_OP_USER_LIST:
        return { L"OnUserListRecv", L"CP_SyncUserList_Req",
                 FixedPlusEntries(data, length, sizeof(CPUserListHeader), offsetof(CPUserListHeader, m_UsersNumber),
                                  UserEntryLength) };
    case CP_OP_ALL_AREAS: return { L"OnAllAreaRecv", L"CP_SynAllArea_Req", AllAreasLength(data, length) };
    case CP_OP_INTEREST_USER: return { L"OnInterestUser", L"CP_InterestUser_Req", 16 };
    case CP_OP_PROFANITY_ANSWER:
    {
        // Two array headers, at 16 and at 24, share one fixed part of 32 bytes.
        _qword expected = FixedPlusArray<_byte>(data, length, 32, 16);
        if (expected != MessageLength::_INVALID_LENGTH && length >= 32)
        {
            const _qword second = FixedPlusArray<_byte>(data, length, 32, 24);
            // Both results include the 32 fixed bytes, so they are taken off once: arrays of 10
            // and 6 bytes give 42 + (38 - 32) = 48.
            expected = second == MessageLength::_INVALID_LENGTH ? second : expected + (second - 32);
        }
        return { L"OnQueryBanWordRes", L"CP_QueryProfanity_Res", expected };
    }
    case CP_OP_RELOAD_USER_INFO_ANSWER:
        return { L"OnReloadUserInfoRecv", L"CP_ReloadUserInfo_Res",
                 FixedPlusEntries(data, length, 24, 16, ReloadEntryLength) };
    }
    // An op that is not in the table has null names and length 0, which tells it from a known
    // message.
    return { _null, _null, 0 };
}

}
