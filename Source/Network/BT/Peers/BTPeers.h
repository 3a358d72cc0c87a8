// Tessik::BTPeers: the peers of one BT session and its links to them: the
// peer base, this client's own entry from the tracker's login answer, the
// record of every peer link (kept in the link's user data), the connection
// manager with its clocks (it connects known peers and seeders, drops the
// slowest, and expires the black list or old records), and the peer exchange
// (asking for more peers on a pace that slows with the links, answering
// others from the base, taking the answers in). It works over the session's
// links and asks the session's downloads whether they need peers. Runs under
// the network manager's lock; the base's lock guards the records.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Peers/BTConnectionClocks.h"
#include "Source/Network/BT/Peers/BTPeerAnswer.h"
#include "Source/Network/BT/Peers/BTPeerBase.h"
#include "Source/Network/BT/Peers/BTRequestPace.h"

namespace Tessik
{

class IBTPeerDemand;
class NetworkSession;
struct BTPeerLink;

class BTPeers
{
public:
    enum
    {
        _MAX_PEER_LINKS = 64,
        _PEER_CONNECTING_TIMEOUT = 40000,
        _PEER_LINK_TIMER = 60000,
    };

    // The peers of the session whose links are links; demand is its
    // downloads. Both outlive the peers.
    BTPeers(NetworkSession& links, const IBTPeerDemand& demand);

    BTPeerBase& GetBase() { return mBase; }

    // This client's entry: public address from the login answer, private
    // address, remote session id; all zero until the answer.
    const PeerEntry& GetOwnEntry() const { return mOwnEntry; }
    // 1 once the login answer gave this client its public address.
    _bool KnowsOwnAddress() const { return mOwnEntry.mPublic.mType != 0; }
    // The remote session id that this client's entry names (10 unless a test
    // runs several sessions in one process).
    void SetOwnRemoteSession(_dword session) { mOwnRemoteSession = session; }
    // The login answer: this client's public address as the tracker sees it,
    // and its private address.
    void TakeLoginAnswer(const Address& publicaddress, const Address& privateaddress);
    // Peer entries on loopback are taken: by tests (every peer of a test runs
    // on loopback), and by the BT downloader while its tracker is on this
    // machine. Off by default.
    void SetAllowLoopbackPeers(_bool allow) { mAllowLoopbackPeers = allow; }
    _bool AllowsLoopbackPeers() const { return mAllowLoopbackPeers; }

    // The record of a peer link, or null when the link has none.
    BTPeerLink* GetLink(_dword connection);
    // 1 when the link of connection reaches a known seeder.
    _bool IsSeederLink(_dword connection);
    // An outgoing peer link came up: its timers are set and its peer is
    // connected.
    void OnOutgoingConnected(_dword connection);
    // An incoming peer link came up: a client closes it beyond 64 peer links
    // (0), else its peer is the record whose public or private address the
    // link comes from, or a new one.
    _bool OnIncomingConnected(_dword connection);
    // The peer link of connection (of kind) is gone: the base hears of it and
    // the link's record is freed.
    void OnLinkDeleted(_dword connection, _dword kind);
    // An outgoing peer link could not be made: its peer is dialled again, on
    // twice the link's connecting time-out, until the peer is given up.
    void OnConnectFailed(_dword connection);
    // Frees the record of every peer link (the session ends).
    void FreeLinks();

    // Connects an outgoing peer link to entry's peer (on its private address
    // when it shares this client's public address and its private address
    // lies in the own subnet) from the hosted peer-link address; nothing
    // without one. 1 when the connect started.
    _bool ConnectPeer(const PeerEntry& entry);
    // The connection manager: connects more known peers, or drops the
    // slowest; force runs the connect pass before its period.
    void ConnectionManagerStep(_bool force);
    // The black list's expiry (client), or the old records' (tracker).
    void ExpireStep();

    // Asks the peers, seeders and tracker for more peers of product once
    // this client knows its own address: when force, else when the pace of
    // the links is due.
    void SendPeersRequest(_bool force, StringPtr product);
    // A peer exchange message (48, 52, 53 or 54) on the link of connection.
    void OnPeerExchange(_dword connection, _dword id, const void* data, _dword length);

    // The peer of the link of connection said that it lacks a file.
    void CountMiss(_dword connection);
    // File data to or from the peer of the link of connection, this second.
    void AddDownload(_dword connection, _dword bytes);
    void AddUpload(_dword connection, _dword bytes);
    // The peer at address is black-listed and its links close.
    void BlackList(const Address& address);

private:
    BTPeers(const BTPeers&) = delete;
    BTPeers& operator=(const BTPeers&) = delete;

    // The peer base and the links.
    void FreeLink(_dword connection);
    BTPeerRecord* FindIncomingPeer(const Address& remote);
    _bool CountConnectFailure(_dword connection, PeerEntry& entry);
    _dword GetPeerLinkNumber();

    // The connection manager.
    Address ChoosePeerTarget(const PeerEntry& entry);
    void StepPeerSamples(_dword now);
    void ForgetStaleCounts(BTPeerLink& link, _dword kind, _dword now, _bool requests, _bool misses);
    _dword GetConnectPassPeriod();
    void ConnectPass(_dword now, _bool force);
    void DropPass(_dword now);

    // The peer exchange.
    _dword SendToConnected(Array<BTPeerRecord>& records, const void* message, _dword size);
    void OnPeersResponse(_dword connection, const void* data, _dword length);
    _bool IsAcceptablePeer(PeerEntry& entry);
    void LearnPeer(const PeerEntry& entry);
    void OnPeersRequest(_dword connection, _dword id, const void* data, _dword length);
    void RequesterFromLink(_dword connection, PeerEntry& requester);
    void SendPeerAnswer(_dword connection, const BTPeerAnswer::Answer& answer);
    void AnswerAsClient(_dword connection, const PeerEntry& requester, _dword wanted);
    void AnswerAsServer(_dword connection, const PeerEntry& requester, _dword wanted, _dword wantedseeders,
                        StringPtr product);
    void OnProductPeersReq(_dword connection, const void* data, _dword length);
    void AnswerProductAsServer(_dword connection, const PeerEntry& requester, _bool acceptable, _dword wanted,
                               StringPtr product);
    void SendProductAnswer(_dword connection, _dword wanted, const BTPeerAnswer::Answer& answer);

    NetworkSession& mLinks;
    const IBTPeerDemand& mDemand;
    BTPeerBase mBase;
    _dword mOwnRemoteSession;
    PeerEntry mOwnEntry;
    BTConnectionClocks mClocks;
    BTRequestPace mRequestPace;
    _bool mAllowLoopbackPeers;
};

}
