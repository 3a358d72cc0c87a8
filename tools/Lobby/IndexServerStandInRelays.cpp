// IndexServerStandIn: what every relay to one of its servers shares. A relay
// names its server by QLUID or by server type; the stand-in records it, and
// the server's answers go to the peers they name as the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

#include <cstring>

namespace LobbyStandIn
{

namespace
{

// A relay's size field counts only the bytes from 37 on, so a 45-byte message must hold 8 at
// offset 33.
enum
{
    _TARGET_AT = 8,
    _TARGET_PROTOCOL_AT = 27,
    _TARGET_SIZE_AT = 33,
    _TARGET_DATA_AT = 37,
};

}

// Searches mPeers in order and appends a peer that is not there yet. Deliveries name their peer by
// this index, so entries must keep their places.
size_t IndexServerStandIn::PeerIndex(const Peer& peer)
{
    for (size_t i = 0; i < mPeers.size(); i++)
    {
        const Peer& known = mPeers[i];
        // The kind is compared first: a peer known by QLUID never matches one known by handle.
        if (known.mByQLUID == peer.mByQLUID &&
            (peer.mByQLUID ? QLFC::IsSameQLUID(known.mQLUID, peer.mQLUID) : known.mHandle == peer.mHandle))
            return i;
    }
    mPeers.push_back(peer);
    return mPeers.size() - 1;
}

void IndexServerStandIn::SendTo(const Peer& peer, const Bytes& message)
{
    if (peer.mByQLUID)
        mProcessor->SendDataTo(peer.mQLUID, message.data(), (_dword) message.size(), _PROTOCOL_TYPE,
                               _PROTOCOL_VERSION, 0);
    else
        mProcessor->SendData(peer.mHandle, message.data(), (_dword) message.size(), _PROTOCOL_TYPE,
                             _PROTOCOL_VERSION);
}

// Binds the connection to the newest login, so it must run after LoginAnswers has recorded that
// login and before another is added. When the first user's m_Field2 is 100001, the third login
// gives 100003.
void IndexServerStandIn::NoteLoginOf(_dword handle)
{
    const _dword user = UserOfLogin((_dword) mLogins.size() - 1).m_Field2;
    for (std::pair<_dword, _dword>& known : mHandleUsers)
        if (known.first == handle)
        {
            // A new login on a known handle replaces the old user, which keeps one entry for each
            // handle.
            known.second = user;
            return;
        }
    mHandleUsers.push_back({ handle, user });
}

// A QLUID holds the user number itself; a handle is looked up and gives 0 until NoteLoginOf has
// bound it.
_dword IndexServerStandIn::UserOf(const Peer& source) const
{
    _dword user = source.mByQLUID ? source.mQLUID.m_Field2 : 0;
    for (const std::pair<_dword, _dword>& known : mHandleUsers)
        if (!source.mByQLUID && known.first == source.mHandle)
            user = known.second;
    return user;
}

bool IndexServerStandIn::TakeRelayTo(bool (*serves)(const QLFC::QLUID&), _byte protocol, const void* payload,
                                     _dword length, Bytes* data)
{
    const Bytes message(static_cast<const char*>(payload), length);
    if (OpOf(message) != _OP_RELAY_TO_SERVER || message.size() < _TARGET_DATA_AT)
        return false;
    QLFC::QLUID target;
    std::memcpy(&target, message.data() + _TARGET_AT, sizeof(target));
    if (DwordAt(message, _TARGET_SIZE_AT) != message.size() - _TARGET_DATA_AT || !serves(target) ||
        (_byte) message[_TARGET_PROTOCOL_AT] != protocol)
        return false;
    *data = message.substr(_TARGET_DATA_AT);
    // Only an accepted relay is recorded, and a refusal leaves data alone, so a caller can offer
    // the same message to one server after another.
    mReceived.push_back(message);
    return true;
}

bool IndexServerStandIn::TakeRelayByType(_dword serverType, _byte protocol, const void* payload, _dword length,
                                         Bytes* data)
{
    const Bytes message(static_cast<const char*>(payload), length);
    if (OpOf(message) != _OP_RELAY_BY_TYPE)
        return false;
    const Relay carried = RelayOf(message);
    if (carried.mServerType != serverType || carried.mProtocol != protocol)
        return false;
    *data = carried.mData;
    mReceived.push_back(message);
    return true;
}

void IndexServerStandIn::Deliver(size_t peer, const QLFC::QLUID& server, _byte protocol, const Bytes& message)
{
    SendTo(mPeers[peer], ServerData(server, protocol, message));
}

void IndexServerStandIn::AnswerFrom(const Peer& source, const QLFC::QLUID& server, _byte protocol, const Bytes& answer)
{
    // An empty answer sends nothing, which is how a status report to the master lobby stays
    // unanswered.
    if (!answer.empty())
        SendTo(source, ServerData(server, protocol, answer));
}

}
