/*
 * Plays the buddy master by turning one request into a list of deliveries. Answer picks the
 * handler by the request's op and checks its size; the handler builds the replies, each with the
 * peer that is to get it, in the order they should go out. LoginAnswer adds to mMembers, and the
 * later status changes and buddy data find their receivers there.
 */
#include "tools/Lobby/BuddyServerStandIn.h"

#include "tools/Lobby/MessageBytes.h"

#include <cstring>

namespace LobbyStandIn
{

using QLClientHelper1::ServerRecord;

namespace
{

// The type numbers of the buddy masters (20) and of the relay servers (8)
// above the server number, as the client numbers their server types.
const _dword _SERVER_ID = (20u << 16) | 1;
// Gives 0x80001, while the master's number is 0x140001; the different upper halves keep the two
// apart although both are server 1.
const _dword _RELAY_SERVER_ID = (8u << 16) | 1;

// The sizes count the whole request with its 8-byte service header: the login and message request
// sizes must match exactly, the two fixed sizes are lower bounds. A message request is the header
// and a 4-byte id, hence 12.
enum : _dword
{
    _OP_BUDDY_LOGIN = 1,
    _OP_LOGIN_ANSWER = 2,
    _OP_LIST = 5,
    _OP_STATE = 6,
    _OP_CONFIG = 11,
    _OP_CONFIG_ANSWER = 12,
    _OP_DATA = 13,
    _OP_QUERY_MESSAGES = 25,
    _OP_DELETE_MESSAGE = 28,
    _BUDDY_LOGIN_SIZE = 19,
    _CONFIG_FIXED = 19,
    _DATA_FIXED = 27,
    _MESSAGE_REQUEST_SIZE = 12,
    _DATA_KIND_CHAT = 3,
    _MASK_INITIAL = 0x8000,
    _MASK_HIDDEN = 0x1,
    _SYNC_ADD = 1,
    _ENTRY_BUDDY = 1,
};

// An entry takes 8 bytes after 16 bytes of header, counts and sync kind, so two buddies make 32
// bytes. An empty list is still a complete message, and the first user to log in gets one.
Bytes ListOf(const std::vector<_dword>& buddies)
{
    Bytes list = ServiceHeader(_OP_LIST, 0);
    Append<_word>(list, (_word) buddies.size());
    Append<_word>(list, (_word) buddies.size());
    Append<_dword>(list, _SYNC_ADD);
    for (_dword buddy : buddies)
    {
        Append<_dword>(list, buddy);
        Append<_dword>(list, _ENTRY_BUDDY);
    }
    return list;
}

// mask and status are separate fields, so a change can also report a cleared bit: mask 0x1 with
// status 0 tells that the user no longer hides.
Bytes StateOf(_dword buddy, _dword mask, _dword status)
{
    Bytes state = ServiceHeader(_OP_STATE, 0);
    Append<_dword>(state, buddy);
    Append<_dword>(state, mask);
    Append<_dword>(state, status);
    Append<_dword>(state, 0);
    state.append(3, '\0');
    return state;
}

}

QLFC::QLUID BuddyServerStandIn::ServerQLUID()
{
    return StandInServerQLUID(_SERVER_ID);
}

std::vector<ServerRecord> BuddyServerStandIn::ServerRecords()
{
    return { UsableServerRecord(ServerQLUID(), _SERVER_TYPE),
             UsableServerRecord(StandInServerQLUID(_RELAY_SERVER_ID), _RELAY_SERVER_TYPE) };
}

// Compares just the server number, and for the master alone; the relay server's QLUID gives false.
bool BuddyServerStandIn::Serves(const QLFC::QLUID& target)
{
    return target.m_Field2 == _SERVER_ID;
}

// The handlers read at fixed offsets without checking again, so a new case needs its size check
// here. An unknown op or a wrong size gets no reply at all.
std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::Answer(size_t peer, _dword user, const Bytes& request)
{
    switch (OpOf(request))
    {
    case _OP_BUDDY_LOGIN: return request.size() == _BUDDY_LOGIN_SIZE ? LoginAnswer(peer, user, request) : std::vector<Delivery>();
    case _OP_CONFIG:
        return request.size() >= _CONFIG_FIXED ? StatusAnswer(peer, user, request) : std::vector<Delivery>();
    // These 31 bytes cover the dword at offset 24, the last fixed read in DataAnswer.
    case _OP_DATA: return request.size() >= _DATA_FIXED + 4 ? DataAnswer(user, request) : std::vector<Delivery>();
    case _OP_QUERY_MESSAGES:
        return request.size() == _MESSAGE_REQUEST_SIZE ? MessagesAnswer(peer, user, request) : std::vector<Delivery>();
    case _OP_DELETE_MESSAGE:
        return request.size() == _MESSAGE_REQUEST_SIZE ? DeleteAnswer(peer, user, request) : std::vector<Delivery>();
    }
    return {};
}

// The login's answer, then the list of every other member, each online, and
// the headers of the user's stored messages; the others hear of the new
// member.
std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::LoginAnswer(size_t peer, _dword user,
                                                                          const Bytes& request)
{
    // With users 5 and 6 present, the login of 7 gives its peer the answer, the list of 5 and 6, a
    // state for each and any stored headers; then 5 and 6 each get a list holding 7 and its state.
    std::vector<Delivery> deliveries;
    Bytes answer = ServiceHeader(_OP_LOGIN_ANSWER, ContextOf(request));
    Append<_dword>(answer, 0);
    deliveries.push_back({ peer, answer });
    std::vector<_dword> buddies;
    for (const Member& member : mMembers)
        if (member.mUserID != user)
            buddies.push_back(member.mUserID);
    deliveries.push_back({ peer, ListOf(buddies) });
    for (_dword buddy : buddies)
        deliveries.push_back({ peer, StateOf(buddy, _MASK_INITIAL, 0) });
    for (const Delivery& headers : HeadersOf(peer, user))
        deliveries.push_back(headers);
    for (const Member& member : mMembers)
    {
        if (member.mUserID == user)
            continue;
        deliveries.push_back({ member.mPeer, ListOf({ user }) });
        deliveries.push_back({ member.mPeer, StateOf(user, _MASK_INITIAL, 0) });
    }
    // From here on FindMember finds the user, so buddy data and relayed data can reach this peer.
    mMembers.push_back({ peer, user });
    return deliveries;
}

// The answer, and the others hear whether the user hides.
std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::StatusAnswer(size_t peer, _dword user,
                                                                           const Bytes& request)
{
    std::vector<Delivery> deliveries;
    Bytes answer = ServiceHeader(_OP_CONFIG_ANSWER, ContextOf(request));
    Append<_dword>(answer, 0);
    deliveries.push_back({ peer, answer });
    // Any value but 0 counts as hiding and is sent on as the one hidden bit.
    const _byte status = Read<_byte>(request, 10);
    for (const Member& member : mMembers)
        if (member.mUserID != user)
            deliveries.push_back({ member.mPeer, StateOf(user, _MASK_HIDDEN, status != 0 ? (_dword) _MASK_HIDDEN : 0) });
    return deliveries;
}

// Buddy data goes on unchanged to the member it names.
std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::DataAnswer(_dword user, const Bytes& request)
{
    const _dword to = Read<_dword>(request, 12);
    if (Read<_dword>(request, 24) == _DATA_KIND_CHAT)
    {
        std::wstring text;
        // Stops at a zero unit or when fewer than two bytes are left: a request of 31 bytes yields
        // at most the unit at 28.
        for (size_t at = 28; at + 1 < request.size(); at += 2)
        {
            const wchar_t unit = (wchar_t) Read<_word>(request, at);
            if (unit == 0)
                break;
            text += unit;
        }
        // Noted before the receiver is looked up, so a line to a user who is not logged in is
        // recorded too.
        mChatLines.push_back(std::to_wstring(user) + L">" + std::to_wstring(to) + L": " + text);
    }
    Bytes data = request;
    // The dword at 8 is replaced with the sender's id, so the receiver learns whom the data came
    // from, whatever the request held there.
    std::memcpy(&data[8], &user, sizeof(user));
    const Member* member = FindMember(to);
    // Data for an absent user is dropped, unlike in Relay, which stores it.
    if (member == nullptr)
        return {};
    return { Delivery{ member->mPeer, data } };
}

// The pointer goes into mMembers and holds only until the next login adds a member.
const BuddyServerStandIn::Member* BuddyServerStandIn::FindMember(_dword user) const
{
    for (const Member& member : mMembers)
        if (member.mUserID == user)
            return &member;
    return nullptr;
}

}
