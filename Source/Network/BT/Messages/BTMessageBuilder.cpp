// Builders of the messages between a client and its tracker.
#include "Source/Network/BT/Messages/BTMessageBuilder.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageBuilderCommon.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

namespace Tessik
{

namespace
{

// Each limit is the number of 2-byte units that fit into 1024 bytes beside the fixed record and
// the closing NUL. The search header takes 4 bytes: 4 + 509 * 2 + 2 = 1024. The download record
// takes 28: 28 + 497 * 2 + 2 = 1024. The check record takes 24: 24 + 499 * 2 + 2 = 1024. A field
// added to one of these records has to lower its limit, or a text of full length no longer fits
// and the builder returns 0.
enum
{
    _SEARCH_NAME_UNITS = 509,
    _DOWNLOAD_KEY_UNITS = 497,
    _CHECK_KEY_UNITS = 499,
};

}

// The product of count and entrysize is formed in 32 bits, so callers bound count first:
// BuildPeerList clamps it, BuildPeerEntries and BuildFileDataAck refuse large values.
_dword BTMessageBuilder::BuildWithEntries(void* buffer, _dword capacity, const void* record, _dword recordsize,
                                          const void* entries, _dword count, _dword entrysize, _dword limit)
{
    BTMessageWriter writer(buffer, capacity);
    writer.Put(record, recordsize);
    // Without entries the pointer may be null, so it is not handed to the writer.
    if (count > 0)
        writer.Put(entries, count * entrysize);
    return writer.Finish(limit);
}

_dword BTMessageBuilder::BuildWithText(void* buffer, _dword capacity, const void* record, _dword recordsize,
                                       StringPtr text, _dword maxunits)
{
    BTMessageWriter writer(buffer, capacity);
    writer.Put(record, recordsize);
    // The cut concerns the text alone, while Finish applies its limit to the whole message. With
    // maxunits -1 a text that is too long is therefore refused instead of shortened.
    writer.PutStringCut(text, maxunits);
    return writer.Finish(BTMessage::_MAX_MESSAGE_SIZE);
}

_dword BTMessageBuilder::BuildWithStringPair(void* buffer, _dword capacity, const void* record, _dword recordsize,
                                             StringPtr file, StringPtr product)
{
    _byte pair[BTMessage::_STRING_PAIR_AREA];
    // The pair is laid out in a local area first, file before product, which is the order the
    // parser reads.
    const _dword pairsize = BTFileKey::WriteStringPair(pair, file, product);
    BTMessageWriter writer(buffer, capacity);
    writer.Put(record, recordsize);
    writer.Put(pair, pairsize);
    // The limit is counted from the record size, so the pair has the same room behind a record of
    // any size.
    return writer.Finish(recordsize + BTMessage::_STRING_PAIR_AREA);
}

_dword BTMessageBuilder::BuildEmpty(void* buffer, _dword capacity, _dword id)
{
    return BuildFixed(buffer, capacity, MakeHeader(id));
}

_dword BTMessageBuilder::BuildMessage(void* buffer, _dword capacity, StringPtr text)
{
    const BTHeader header = MakeHeader(BTMessage::_ID_MESSAGE);
    // Beside the 4-byte header and the NUL, the longest text that passes has 509 units; one of 510
    // would need 1026 bytes and gives 0.
    return BuildWithText(buffer, capacity, &header, sizeof(header), text, (_dword) -1);
}

_dword BTMessageBuilder::BuildLogin(void* buffer, _dword capacity, _dword protocolid, _dword mode,
                                    const Address& address, _dword session)
{
    BTLoginMessage record = MakeRecord<BTLoginMessage>(BTMessage::_ID_LOGIN);
    record.mProtocolID = protocolid;
    record.mMode = mode;
    record.mAddress = address;
    // The field holds 16 bits, so only the low half of session is sent: 0x12345 goes out as
    // 0x2345.
    record.mSessionID = (_word) session;
    return BuildFixed(buffer, capacity, record);
}

_dword BTMessageBuilder::BuildServerInfo(void* buffer, _dword capacity, _dword clients, _dword connection,
                                         const Address& address)
{
    BTServerInfoMessage record = MakeRecord<BTServerInfoMessage>(BTMessage::_ID_SERVER_INFO);
    record.mClients = clients;
    record.mConnectionID = connection;
    record.mAddress = address;
    return BuildFixed(buffer, capacity, record);
}

_dword BTMessageBuilder::BuildClientInfo(void* buffer, _dword capacity, const BTClientInfoMessage& report)
{
    // The report is copied first and the copy is then corrected, so whatever the caller left in
    // the header or the zero area is not sent, and the report itself stays unchanged.
    BTClientInfoMessage record = report;
    record.mHeader = MakeHeader(BTMessage::_ID_CLIENT_INFO);
    memset(record.mZero, 0, sizeof(record.mZero));
    return BuildFixed(buffer, capacity, record);
}

_dword BTMessageBuilder::BuildUserName(void* buffer, _dword capacity, StringPtr name)
{
    BTUserNameMessage record = MakeRecord<BTUserNameMessage>(BTMessage::_ID_USER_NAME);
    // One unit is kept for the NUL, which the zeroed record supplies: of a name with 300 units 255
    // are copied and the last unit stays 0. ParseUserName refuses a name field without a NUL.
    const _dword units = name.Length() < BTMessage::_USER_NAME_UNITS - 1 ? name.Length()
                                                                        : BTMessage::_USER_NAME_UNITS - 1;
    memcpy(record.mName, name.Text(), units * sizeof(_char));
    return BuildFixed(buffer, capacity, record);
}

_dword BTMessageBuilder::BuildSearchFile(void* buffer, _dword capacity, StringPtr name)
{
    const BTHeader header = MakeHeader(BTMessage::_ID_SEARCH_FILE);
    return BuildWithText(buffer, capacity, &header, sizeof(header), name, _SEARCH_NAME_UNITS);
}

_dword BTMessageBuilder::BuildShareFile(void* buffer, _dword capacity, const _byte* hash, _dword size,
                                        StringPtr file, StringPtr product)
{
    BTShareFileMessage record = MakeRecord<BTShareFileMessage>(BTMessage::_ID_SHARE_FILE);
    CopyHash(record.mHash, hash);
    record.mSize = size;
    return BuildWithStringPair(buffer, capacity, &record, sizeof(record), file, product);
}

_dword BTMessageBuilder::BuildDownloadFile(void* buffer, _dword capacity, _dword task, _dword kind,
                                           const _byte* hash, StringPtr key)
{
    BTDownloadFileMessage record = MakeRecord<BTDownloadFileMessage>(BTMessage::_ID_DOWNLOAD_FILE);
    record.mTaskID = task;
    record.mKind = kind;
    CopyHash(record.mHash, hash);
    return BuildWithText(buffer, capacity, &record, sizeof(record), key, _DOWNLOAD_KEY_UNITS);
}

_dword BTMessageBuilder::BuildPeerList(void* buffer, _dword capacity, _dword task, const _byte* hash, _dword size,
                                       _dword count, const PeerListEntry* entries)
{
    const _dword peernumber = count;
    const PeerListEntry* peeraddresses = entries;
    TESSIK_ASSERT( peernumber == 0 || peeraddresses != _null );
    BTPeerListMessage record = MakeRecord<BTPeerListMessage>(BTMessage::_ID_PEER_LIST);
    record.mTaskID = task;
    CopyHash(record.mHash, hash);
    record.mSize = size;
    // This value is both the count sent and the number of entries written, so the two cannot
    // differ. Of 100 given entries 82 are sent, the highest count that ParsePeerList accepts. If
    // execution goes on past the assertion with a null list, the count is 0.
    record.mCount = peeraddresses == _null ? 0
                    : peernumber < BTMessage::_MAX_PEER_LIST_ENTRIES ? peernumber
                                                                     : BTMessage::_MAX_PEER_LIST_ENTRIES;
    return BuildWithEntries(buffer, capacity, &record, sizeof(record), peeraddresses, record.mCount,
                            sizeof(PeerListEntry), BTMessage::_MAX_MESSAGE_SIZE);
}

_dword BTMessageBuilder::BuildUnShareFile(void* buffer, _dword capacity, const _byte* hash, _dword word)
{
    BTUnShareFileMessage record = MakeRecord<BTUnShareFileMessage>(BTMessage::_ID_UNSHARE_FILE);
    CopyHash(record.mHash, hash);
    record.mWord = word;
    return BuildFixed(buffer, capacity, record);
}

_dword BTMessageBuilder::BuildCheckFileReq(void* buffer, _dword capacity, _dword task, const _byte* hash,
                                           StringPtr key)
{
    BTFileKeyRequestMessage record = MakeRecord<BTFileKeyRequestMessage>(BTMessage::_ID_CHECK_FILE_REQ);
    record.mTaskID = task;
    CopyHash(record.mHash, hash);
    return BuildWithText(buffer, capacity, &record, sizeof(record), key, _CHECK_KEY_UNITS);
}

_dword BTMessageBuilder::BuildCheckFileAck(void* buffer, _dword capacity, _dword same, _dword task,
                                           const _byte* hash, _dword size, StringPtr name)
{
    BTCheckFileAckMessage record = MakeRecord<BTCheckFileAckMessage>(BTMessage::_ID_CHECK_FILE_ACK);
    record.mSame = same;
    record.mTaskID = task;
    CopyHash(record.mHash, hash);
    record.mSize = size;
    // The name is not cut, unlike the key in BuildCheckFileReq.
    return BuildWithText(buffer, capacity, &record, sizeof(record), name, (_dword) -1);
}

_dword BTMessageBuilder::BuildDownloadFinish(void* buffer, _dword capacity)
{
    return BuildFixed(buffer, capacity, MakeRecord<BTDownloadFinishMessage>(BTMessage::_ID_DOWNLOAD_FINISH));
}

_dword BTMessageBuilder::BuildGameMainManifestReq(void* buffer, _dword capacity, _dword task, StringPtr product,
                                                  StringPtr selector)
{
    BTManifestReqMessage record = MakeRecord<BTManifestReqMessage>(BTMessage::_ID_MANIFEST_REQ);
    record.mTaskID = task;
    BTMessageWriter writer(buffer, capacity);
    writer.Put(&record, sizeof(record));
    // ParseManifestReq tells the two strings apart by their order alone, so product has to come
    // before selector.
    writer.PutString(product);
    writer.PutString(selector);
    return writer.Finish(BTMessage::_MAX_MESSAGE_SIZE);
}

_dword BTMessageBuilder::BuildGameMainManifestAck(void* buffer, _dword capacity, _dword task,
                                                  const GameMainManifestInfo& info)
{
    // A size of 0 marks an unknown manifest. Hash and package count then stay 0 and the three
    // strings are empty: 32 bytes of record and three 2-byte NULs make the 38 bytes.
    const _bool known = info.mSize != 0;
    BTManifestAckMessage record = MakeRecord<BTManifestAckMessage>(BTMessage::_ID_MANIFEST_ACK);
    record.mTaskID = task;
    record.mSize = info.mSize;
    if (known)
        CopyHash(record.mHash, info.mHash);
    record.mPackageCount = known ? info.mPackages.Number() : 0;
    BTMessageWriter writer(buffer, capacity);
    writer.Put(&record, sizeof(record));
    writer.PutString(known ? info.mVersion.Text() : L"");
    writer.PutString(known ? info.mFile.Text() : L"");
    writer.PutString(known ? info.mDate.Text() : L"");
    // The loop runs on the count in the record, so the names written match the count sent. A list
    // that is too long is not shortened; Finish refuses the message.
    for (_dword i = 0; i < record.mPackageCount; i++)
        writer.PutString(info.mPackages[i]);
    return writer.Finish(BTMessage::_MAX_MANIFEST_ACK_SIZE);
}

}
