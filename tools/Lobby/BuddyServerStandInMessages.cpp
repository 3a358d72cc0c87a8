// BuddyServerStandIn: data sent to a user through the relay server, and the
// stored messages that it keeps for a user who is not logged in: undated,
// of the type that carries a value (the data's value), titled with the
// sender's name.
#include "tools/Lobby/BuddyServerStandIn.h"

#include "tools/Lobby/MessageBytes.h"

#include <cstddef>
#include <cstring>

namespace LobbyStandIn
{

namespace
{

enum : _byte
{
    _OP_TRANSFER = 22,
    _OP_TRANSFER_ANSWER = 23,
    _OP_MESSAGE = 26,
    _OP_MESSAGE_HEADERS = 27,
    _OP_DELETE_ANSWER = 29,
};

enum : size_t
{
    _TRANSFER_VALUE = 76,
    _TRANSFER_ARRAY = 80,
    _TRANSFER_FIXED = 88,
    _MESSAGE_TEXTS = 4,
    _MESSAGE_FIXED = 64,
    _ARRAY_HEADER = 8,
};

// The UTF-16 units of text with its NUL.
Bytes UnitsOf(const std::wstring& text)
{
    Bytes units;
    for (wchar_t unit : text)
        Append<_word>(units, (_word) unit);
    Append<_word>(units, 0);
    return units;
}

// An in-packet array header of count elements that start offset bytes after
// it.
Bytes ArrayHeader(_dword count, size_t offset)
{
    Bytes header;
    Append<_dword>(header, count);
    Append<_dword>(header, (_dword) offset);
    return header;
}

// The relay's answer to its sender: the user the data went to, the result.
Bytes TransferAnswer(_dword to)
{
    Bytes answer = ServiceHeader(_OP_TRANSFER_ANSWER, 0);
    Append<_dword>(answer, to);
    answer.resize(_TRANSFER_VALUE, '\0');
    Append<_dword>(answer, BuddyServerStandIn::_RESULT_RELAYED);
    return answer;
}

// One header entry: the id, two values, the time, the type, two values and
// the title's array, whose units follow the entry's fixed part.
Bytes HeaderEntry(const BuddyServerStandIn::StoredMessage& message)
{
    const Bytes title = UnitsOf(message.mTitle);
    Bytes entry;
    Append<_dword>(entry, message.mID);
    Append<_dword>(entry, 0);
    Append<_dword>(entry, 0);
    Append<_dword>(entry, 0);
    Append<_dword>(entry, BuddyServerStandIn::_MESSAGE_VALUE);
    Append<_dword>(entry, 0);
    Append<_dword>(entry, 0);
    return entry + ArrayHeader((_dword) (title.size() / 2), _ARRAY_HEADER) + title;
}

// One message: the fixed part with the four text arrays (sender, second,
// title, fourth) and the content's array, then their elements in order.
Bytes MessageOf(const BuddyServerStandIn::StoredMessage& message)
{
    Bytes bytes = ServiceHeader(_OP_MESSAGE, 0);
    Append<_dword>(bytes, message.mID);
    Append<_dword>(bytes, BuddyServerStandIn::_MESSAGE_VALUE);
    Append<_dword>(bytes, 0);
    Append<_dword>(bytes, 0);
    const Bytes texts[_MESSAGE_TEXTS] = { UnitsOf(message.mSender), Bytes(), UnitsOf(message.mTitle), Bytes() };
    Bytes content;
    Append<_dword>(content, message.mValue);
    Bytes elements;
    for (const Bytes& text : texts)
    {
        Bytes header = ArrayHeader((_dword) (text.size() / 2), _MESSAGE_FIXED + elements.size() - bytes.size());
        bytes += header;
        elements += text;
    }
    bytes += ArrayHeader((_dword) content.size(), _MESSAGE_FIXED + elements.size() - bytes.size());
    return bytes + elements + content;
}

}

// Data goes on to a user who is logged in, as from its sender, and is kept as
// a stored message for one who is not; the sender hears that it went.
std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::Relay(size_t peer, _dword user, const std::wstring& name,
                                                                    const Bytes& request)
{
    const _dword count = Read<_dword>(request, _TRANSFER_ARRAY);
    const _dword offset = Read<_dword>(request, _TRANSFER_ARRAY + 4);
    if (OpOf(request) != _OP_TRANSFER || request.size() < _TRANSFER_FIXED || offset < _ARRAY_HEADER ||
        (_qword) _TRANSFER_ARRAY + offset + count > request.size())
        return {};
    const _dword to = Read<_dword>(request, 8);
    std::vector<Delivery> deliveries = { Delivery{ peer, TransferAnswer(to) } };
    const Member* member = FindMember(to);
    if (member == nullptr)
    {
        mStored.push_back({ mNextMessage++, to, name, L"Message from " + name, Read<_dword>(request, _TRANSFER_VALUE) });
        return deliveries;
    }
    Bytes data = request;
    std::memcpy(&data[8], &user, sizeof(user));
    deliveries.push_back({ member->mPeer, data });
    return deliveries;
}

std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::HeadersOf(size_t peer, _dword user) const
{
    _dword count = 0;
    Bytes entries;
    for (const StoredMessage& message : mStored)
        if (message.mOwner == user)
        {
            entries += HeaderEntry(message);
            count++;
        }
    if (count == 0)
        return {};
    return { Delivery{ peer, ServiceHeader(_OP_MESSAGE_HEADERS, 0) + ArrayHeader(count, _ARRAY_HEADER) + entries } };
}

// The user's message of the id asked for, or all of them for id 0.
std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::MessagesAnswer(size_t peer, _dword user,
                                                                             const Bytes& request)
{
    const _dword id = Read<_dword>(request, 8);
    std::vector<Delivery> deliveries;
    for (const StoredMessage& message : mStored)
        if (message.mOwner == user && (id == 0 || message.mID == id))
            deliveries.push_back({ peer, MessageOf(message) });
    return deliveries;
}

std::vector<BuddyServerStandIn::Delivery> BuddyServerStandIn::DeleteAnswer(size_t peer, _dword user,
                                                                           const Bytes& request)
{
    const _dword id = Read<_dword>(request, 8);
    _dword result = _RESULT_NOT_DELETED;
    for (size_t i = 0; i < mStored.size(); i++)
        if (mStored[i].mOwner == user && mStored[i].mID == id)
        {
            mStored.erase(mStored.begin() + (std::ptrdiff_t) i);
            result = _RESULT_DELETED;
            break;
        }
    Bytes answer = ServiceHeader(_OP_DELETE_ANSWER, 0);
    Append<_dword>(answer, id);
    Append<_dword>(answer, result);
    return { Delivery{ peer, answer } };
}

}
