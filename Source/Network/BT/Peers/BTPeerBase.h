// Tessik::BTPeerBase: a BT session's memory of other peers: per product the
// peer records it learned, the seeders, and a black list of peers not to
// connect to, each sorted by public address. A client keeps one product (its
// mount prefix); a tracker or seeder keeps the records that the peer
// exchange hands out. Every operation takes the base's lock, which is taken
// inside the network manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Peers/BTPeerRecord.h"

namespace Tessik
{

class IBTPeerDemand;

class BTPeerBase
{
public:
    enum
    {
        _MODE_INIT = 0,
        _MODE_CLIENT = 1,
        _MODE_SERVER = 2,
        _MAX_FAILURES = 4,
        _MAX_MISSES = 15,
        // The most records the peer exchange lets a client's product, and a
        // server's, grow to.
        _CLIENT_RECORDS = 512,
        _SERVER_RECORDS = 2048,
        _PASS_CONNECTS = 16,
    };
    // The names that the assertion texts of the modes carry.
    enum
    {
        MODE_INIT = _MODE_INIT,
        MODE_CLIENT = _MODE_CLIENT,
        MODE_SERVER = _MODE_SERVER,
    };

    struct Product
    {
        String mName;
        Array<BTPeerRecord> mRecords;
    };

    BTPeerBase();

    BTPeerBase(const BTPeerBase&) = delete;
    BTPeerBase& operator=(const BTPeerBase&) = delete;

    CriticalSection& GetLock() { return mLock; }
    _dword GetMode() const { return mMode; }
    // A tracker or seeder.
    void SetServerMode();
    // A client of product: the one product the client functions use; asserts
    // "mMode == MODE_INIT" and does nothing in another mode.
    void SetClientProduct(StringPtr product);

    // The seeders (server mode: each asserts "mMode == MODE_SERVER" and does
    // nothing in another mode). 1 when added or removed.
    _bool AddSeeder(const Address& address, _dword session);
    _bool RemoveSeeder(const Address& address);
    void ClearSeeders();
    // Copies up to max entries {address, 10}; the count copied.
    _dword GetSeeders(PeerListEntry* entries, _dword max);
    // 1 when address is a seeder (any mode).
    _bool IsSeeder(const Address& address);
    // A seeder that a client learned of (any mode); 1 when it was new.
    _bool LearnSeeder(const PeerEntry& entry);
    // Server mode: removes every record last seen more than lifetime
    // seconds before now.
    void ExpireRecords(_dword now, _dword lifetime);
    // Server mode: the records of product (names compare without regard to
    // case), appended empty when absent (added is then 1). Valid until the
    // products change.
    Array<BTPeerRecord>& GetProductRecords(StringPtr product, _bool& added);
    // The record of entry's public address in records, seen at now (seconds),
    // inserted from entry when absent.
    static BTPeerRecord& SeeRecord(Array<BTPeerRecord>& records, const PeerEntry& entry, _dword now);
    // The seeders in address order.
    Array<BTPeerRecord>& GetSeederRecords() { return mSeeders; }

    // The client's records (null without a product).
    Array<BTPeerRecord>* GetClientRecords();
    // The record of address in the client's product, then among the seeders;
    // null when none. Valid until the arrays change.
    BTPeerRecord* FindPeer(const Address& address);
    // The client's record of entry's public address, inserted from entry when
    // absent; null without a product.
    BTPeerRecord* AddPeer(const PeerEntry& entry);
    // Removes the client's record of address; 1 when one was removed.
    _bool RemovePeer(const Address& address);
    // The client's record count (0 outside the client mode).
    _dword GetPeerRecordCount();

    // The black list.
    _bool IsBlackListed(const Address& address);
    // Moves the record of address from the client's product (or else from
    // the seeders) into the black list.
    void BlackList(const Address& address);
    void ClearBlackList();
    _dword GetBlackListNumber() const { return mBlackList.Number(); }

    // The peer of entry is being connected (unless connected already).
    void MarkConnecting(const PeerEntry& entry);
    // The link of connection reached record's peer: 1 when the peer was not
    // connected before (its counter and traffic start again).
    _bool PeerConnected(_dword connection, BTPeerRecord& record);
    // The link of connection to entry's peer ended: the address leaves every
    // sent set; a peer record without links left goes, a seeder's stays
    // known and idle, to be connected again.
    void OnLinkLost(_dword connection, const PeerEntry& entry);
    // A connect to address failed: 1 to try again, 0 when the peer was given
    // up (black-listed after 4 failures, or it was connected).
    _bool OnConnectFailed(const Address& address);
    // The peer of address lacks a file.
    void CountMiss(const Address& address);
    // Traffic of the peer of address in the current second.
    void AddDownload(_dword bytes, const Address& address);
    void AddUpload(_dword bytes, const Address& address);
    // The peers a connect pass dials, in order: idle peers on the own public
    // address ownip, then the other idle peers, together at most 17; then
    // idle seeders until more than 16 were chosen (at least one); then, with
    // secondlinks, connected peers with fewer than two links and connected
    // seeders without one while at most 16 were chosen.
    void CollectConnectTargets(_dword ownip, _bool secondlinks, Array<PeerEntry>& targets);
    // The client's connected peer to drop: one that lacked files more than
    // 15 times and serves no running task of tasks (it is black-listed), else
    // the one with the lowest rate (the first on a tie); a peer that lacked
    // files but serves a running task gets a clean counter. 1 with its entry
    // and links; 0 when none is connected.
    _bool ChooseDroppedPeer(const IBTPeerDemand& tasks, PeerEntry& dropped, Array<_dword>& links);
    // Every connected client record and every seeder moves to a new second.
    void ShiftSamples();

private:
    static _dword IndexOf(const Array<BTPeerRecord>& records, const Address& address);
    _bool IsClient();
    void AddTraffic(_dword bytes, const Address& address, _bool down);
    static _bool ForgetLink(BTPeerRecord& record, _dword connection);
    void CollectSecondLinks(const Array<BTPeerRecord>& records, Array<PeerEntry>& targets);

    _dword mMode;
    Array<BTPeerRecord> mSeeders;
    Array<BTPeerRecord> mBlackList;
    Array<Product> mBase;
    CriticalSection mLock;
};

}
