// ClientFramework: the requests of the chat service. The framework has no
// chat client yet: each is refused with an error line, and the queries give
// 0, null or an empty value. SetHidden keeps the hidden bit all the same.
#include "ClientFramework.h"

#include <new>

namespace QLClientHelper1
{

namespace
{

// The service names passed along with the operation's name when a request is refused; SetHidden
// alone uses the second.
const _char* const sChat = L"CP";
const _char* const sBuddy = L"BP";

}

_dword ClientFramework::ClearPendingRooms()
{
    return Unserved(L"ClearPendingRooms", sChat);
}

// Changes only its own bit: with m_StatusBits at 0x5, a flag of 7 gives 0x7 and a flag of 0 brings
// back 0x5. IsHidden reads the bit.
_dword ClientFramework::SetHidden(_dword flag)
{
    // Tested before the bit is touched, so a call refused here leaves the hidden state as it was.
    if (!Ready(L"SetHidden"))
        return 0;
    if (flag != 0)
        m_StatusBits |= _STATUS_HIDDEN;
    else
        m_StatusBits &= ~(_dword) _STATUS_HIDDEN;
    // The result is that of the refusal even though the bit has changed, so a caller has to ask
    // IsHidden for the state rather than go by this value.
    return NoService(L"SetHidden", sBuddy);
}

_dword ClientFramework::GetAreaDepth(_dword)
{
    return Unserved(L"GetAreaDepth", sChat);
}

RoomRecord* ClientFramework::GetRoomRecord(RoomRecord* result, _dword)
{
    Unserved(L"GetRoomRecord", sChat);
    // Builds the empty record in the caller's own storage and returns that same address; nothing
    // is allocated. The storage must be non-null, aligned and large enough, and must not hold a
    // live record, since no destructor runs on it first. Ending the record's life is up to the
    // caller.
    return new (result) RoomRecord();
}

AreaNode* ClientFramework::FindArea(_dword)
{
    Unserved(L"FindArea", sChat);
    // Null stands for no such area, so callers must test the result before following it.
    return _null;
}

_dword ClientFramework::GetParentAreaID(_dword)
{
    return Unserved(L"GetParentAreaID", sChat);
}

_dword ClientFramework::QueryAreaList(_dword, _dword)
{
    return Unserved(L"QueryAreaList", sChat);
}

_dword ClientFramework::QueryRoomList(_dword, _dword, _dword)
{
    return Unserved(L"QueryRoomList", sChat);
}

_dword ClientFramework::QueryUserList(_dword, _dword, _dword)
{
    return Unserved(L"QueryUserList", sChat);
}

_dword ClientFramework::QueryAllAreaList(_dword)
{
    return Unserved(L"QueryAllAreaList", sChat);
}

Tessik::Array<AreaNode*>* ClientFramework::GetSubAreas(Tessik::Array<AreaNode*>* result, _dword)
{
    Unserved(L"GetSubAreas", sChat);
    // An empty array built in the caller's storage, under the same conditions as in GetRoomRecord;
    // callers can loop over it without a null test.
    return new (result) Tessik::Array<AreaNode*>();
}

Tessik::Array<RoomRecord>* ClientFramework::GetAreaRooms(Tessik::Array<RoomRecord>* result, _dword, _dword)
{
    Unserved(L"GetAreaRooms", sChat);
    return new (result) Tessik::Array<RoomRecord>();
}

_dword ClientFramework::SetGameUserInfo(_dword, _dword, const UserSettings*)
{
    return Unserved(L"SetGameUserInfo", sChat);
}

_dword ClientFramework::ReloadUserInfo(_dword, _dword, _dword, _dword, _dword)
{
    return Unserved(L"ReloadUserInfo", sChat);
}

_dword ClientFramework::KickRoomUser(_dword, _dword, _dword)
{
    return Unserved(L"KickRoomUser", sChat);
}

_dword ClientFramework::JoinRoom(_dword, _dword, _dword, _dword, const _char*, _dword)
{
    return Unserved(L"JoinRoom", sChat);
}

_dword ClientFramework::JoinRoomByName(_dword, const _char*, const _char*, _dword, _dword)
{
    return Unserved(L"JoinRoomByName", sChat);
}

_dword ClientFramework::JoinRoomOnServer(_dword, _dword, _dword, _dword)
{
    return Unserved(L"JoinRoomOnServer", sChat);
}

// The arguments are unnamed and unread, so null names are harmless here. This body adds no entry
// to the time-out manager either.
_dword ClientFramework::CreateRoom(_dword, _dword, const _char*, const _char*, _dword, const _char*, _dword, _dword,
                                   _dword)
{
    return Unserved(L"CreateRoom", sChat);
}

_dword ClientFramework::InviteUserToRoom(_dword, _dword, _dword, const void*, _dword)
{
    return Unserved(L"InviteUserToRoom", sChat);
}

_dword ClientFramework::AnswerInvitation(_dword, _dword, _dword, _dword, const void*, _dword)
{
    return Unserved(L"AnswerInvitation", sChat);
}

_dword ClientFramework::SetRoomInfo(_dword, _dword, const RoomSettings*)
{
    return Unserved(L"SetRoomInfo", sChat);
}

_dword ClientFramework::QueryRoomInfo(_dword, _dword, _dword)
{
    return Unserved(L"QueryRoomInfo", sChat);
}

_dword ClientFramework::QueryUserInfo(_dword, _dword, _dword, _dword)
{
    return Unserved(L"QueryUserInfo", sChat);
}

_dword ClientFramework::Chat(_dword, _dword, _dword, const _char*)
{
    return Unserved(L"Chat", sChat);
}

Tessik::Array<RoomInfo>* ClientFramework::GetRoomMap()
{
    Unserved(L"GetRoomMap", sChat);
    // Unlike GetSubAreas and GetAreaRooms, which give an empty array, this gives null, so a caller
    // must test it before asking for the number of rooms.
    return _null;
}

RoomInfo* ClientFramework::FindRoom(_dword)
{
    Unserved(L"FindRoom", sChat);
    return _null;
}

_dword ClientFramework::StartGame(_dword, _dword)
{
    return Unserved(L"StartGame", sChat);
}

_dword ClientFramework::QuitRoom(_dword, _dword)
{
    return Unserved(L"QuitRoom", sChat);
}

_dword ClientFramework::QueryProfanity(_dword)
{
    return Unserved(L"QueryProfanity", sChat);
}

}
