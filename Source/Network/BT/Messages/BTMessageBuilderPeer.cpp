// Builders of the messages between peers: file data and the peer exchange.
#include "Source/Network/BT/Messages/BTMessageBuilder.h"

#include "Source/Network/BT/Messages/BTMessageBuilderCommon.h"

namespace Tessik
{

namespace
{

// Two 16-bit counts, then first + second entries.
_dword BuildPeerEntries(void* buffer, _dword capacity, _dword id, _dword first, _dword second,
                        const PeerEntry* entries)
{
    // Both counts travel in 16 bits, so a larger one is refused rather than truncated: 0x10001
    // would be sent as 1. The bound also keeps first + second at 131070 or less, so the sum cannot
    // overflow. Null entries are accepted only when both counts are 0.
    if (first > 0xFFFF || second > 0xFFFF || (first + second > 0 && entries == _null))
        return 0;
    BTPeerEntriesMessage record = BTMessageBuilder::MakeRecord<BTPeerEntriesMessage>(id);
    record.mFirst = (_word) first;
    record.mSecond = (_word) second;
    // Unlike in BuildPeerList, nothing is clamped here: when the entries push the message past its
    // limit the result is 0, and the caller has to pass fewer.
    return BTMessageBuilder::BuildWithEntries(buffer, capacity, &record, sizeof(record), entries, first + second,
                                              sizeof(PeerEntry), BTMessage::_MAX_MESSAGE_SIZE);
}

}

_dword BTMessageBuilder::BuildFileDataReq(void* buffer, _dword capacity, _dword task, _dword offset, _dword length,
                                          StringPtr product, StringPtr file)
{
    BTFileDataMessage record = MakeRecord<BTFileDataMessage>(BTMessage::_ID_FILE_DATA_REQ);
    record.mTaskID = task;
    record.mOffset = offset;
    record.mLength = length;
    // The arguments change places: this builder takes product before file, but the pair starts
    // with file.
    return BuildWithStringPair(buffer, capacity, &record, sizeof(record), file, product);
}

_dword BTMessageBuilder::BuildFileDataAck(void* buffer, _dword capacity, _dword task, _dword offset,
                                          const void* data, _dword length)
{
    // This keeps BuildWithEntries from copying from null. A length of 0 is allowed and gives a
    // message of the record alone.
    if (length > BTMessage::_MAX_PIECE_LENGTH || (length > 0 && data == _null))
        return 0;
    BTFileDataMessage record = MakeRecord<BTFileDataMessage>(BTMessage::_ID_FILE_DATA_ACK);
    record.mTaskID = task;
    record.mOffset = offset;
    record.mLength = length;
    // An entry size of 1 makes length a byte count. The limit adds the record size to the largest
    // piece, so a full piece of 1024 bytes passes although the whole message is then longer than
    // that.
    return BuildWithEntries(buffer, capacity, &record, sizeof(record), data, length, 1,
                            sizeof(record) + BTMessage::_MAX_PIECE_LENGTH);
}

_dword BTMessageBuilder::BuildProductPeersReq(void* buffer, _dword capacity, _dword wanted, StringPtr product)
{
    BTProductPeersReqMessage record = MakeRecord<BTProductPeersReqMessage>(BTMessage::_ID_PRODUCT_PEERS_REQ);
    record.mWanted = wanted;
    return BuildWithText(buffer, capacity, &record, sizeof(record), product, (_dword) -1);
}

_dword BTMessageBuilder::BuildProductPeersAck(void* buffer, _dword capacity, _dword seeders, _dword peers,
                                              const PeerEntry* entries)
{
    // The seeder count goes into the first field and the peer count into the second, the reverse
    // of BuildPeersResponse. The entries are written in the order given, so arranging them is up
    // to the caller.
    return BuildPeerEntries(buffer, capacity, BTMessage::_ID_PRODUCT_PEERS_ACK, seeders, peers, entries);
}

_dword BTMessageBuilder::BuildResourceCheckReq(void* buffer, _dword capacity, _dword task, const _byte* hash,
                                               StringPtr key)
{
    BTFileKeyRequestMessage record = MakeRecord<BTFileKeyRequestMessage>(BTMessage::_ID_RESOURCE_CHECK_REQ);
    record.mTaskID = task;
    CopyHash(record.mHash, hash);
    return BuildWithText(buffer, capacity, &record, sizeof(record), key, (_dword) -1);
}

_dword BTMessageBuilder::BuildResourceCheckAck(void* buffer, _dword capacity, _dword task, _dword has)
{
    BTResourceCheckAckMessage record = MakeRecord<BTResourceCheckAckMessage>(BTMessage::_ID_RESOURCE_CHECK_ACK);
    record.mTaskID = task;
    record.mHas = has;
    return BuildFixed(buffer, capacity, record);
}

// The id is a parameter because two messages share this layout; BuildPeersRequest2 passes its own.
_dword BTMessageBuilder::BuildPeersRequest(void* buffer, _dword capacity, _dword id, const PeerEntry& own,
                                           _dword wanted, _dword wantedseeders, StringPtr product)
{
    // Both counts are narrowed to 16 bits below, where 0x10005 would turn into 5.
    if (wanted > 0xFFFF || wantedseeders > 0xFFFF)
        return 0;
    BTPeersRequestMessage record = MakeRecord<BTPeersRequestMessage>(id);
    record.mRequester = own;
    record.mWanted = (_word) wanted;
    record.mWantedSeeders = (_word) wantedseeders;
    return BuildWithText(buffer, capacity, &record, sizeof(record), product, (_dword) -1);
}

_dword BTMessageBuilder::BuildPeersRequest2(void* buffer, _dword capacity, const PeerEntry& own, _dword wanted,
                                            StringPtr product)
{
    return BuildPeersRequest(buffer, capacity, BTMessage::_ID_PEERS_REQUEST2, own, wanted, 1, product);
}

_dword BTMessageBuilder::BuildPeersResponse(void* buffer, _dword capacity, _dword peers, _dword seeders,
                                            const PeerEntry* entries)
{
    return BuildPeerEntries(buffer, capacity, BTMessage::_ID_PEERS_RESPONSE, peers, seeders, entries);
}

}
