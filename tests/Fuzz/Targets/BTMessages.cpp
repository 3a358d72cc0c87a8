// The peer-to-peer messages as a session or the tracker receives them: the
// header, then the parser of the message's id.
#include "tests/Fuzz/Engine/ByteWriter.h"

#include "Source/Network/BT/Messages/BTMessageParser.h"

#include <string.h>

using namespace Tessik;

namespace
{

// Brings the parser of a message that is one fixed record to the signature sReaders needs. The
// parsed record is dropped; only the verdict is kept.
template <typename Fixed>
_bool ReadFixed(const void* data, _dword length)
{
    Fixed fixed;
    return BTMessageParser::ParseFixed(data, length, fixed);
}

// Parse is a template argument, so each use becomes a plain function of its own whose address fits
// Reader::mRead. Message has to be the exact type that the parser fills in.
template <typename Message, _bool (*Parse)(const void*, _dword, Message&)>
_bool ReadWith(const void* data, _dword length)
{
    Message message;
    return Parse(data, length, message);
}

_bool ReadText(const void* data, _dword length)
{
    String text;
    return BTMessageParser::ParseText(data, length, text);
}

_bool ReadUserName(const void* data, _dword length)
{
    String name;
    return BTMessageParser::ParseUserName(data, length, name);
}

using namespace BTMessageParser;

// One row of the dispatch table: a message id and the function that parses a whole message with
// that id, header included.
struct Reader
{
    _dword mID;
    _bool (*mRead)(const void* data, _dword length);
};

// Run searches this from the top, so the first row with an id wins. Some ids share a parser: both
// peer requests use ParsePeersRequest, and both answers with peer entries use ParsePeerEntries.
// Each id here also has at least one message in Corpus, which a new row should get as well.
const Reader sReaders[] = {
    { BTMessage::_ID_MESSAGE, ReadText },
    { BTMessage::_ID_LOGIN, ReadFixed<BTLoginMessage> },
    { BTMessage::_ID_SERVER_INFO, ReadFixed<BTServerInfoMessage> },
    { BTMessage::_ID_CLIENT_INFO, ReadFixed<BTClientInfoMessage> },
    { BTMessage::_ID_USER_NAME, ReadUserName },
    { BTMessage::_ID_SEARCH_FILE, ReadText },
    { BTMessage::_ID_SHARE_FILE, ReadWith<WithStringPair<BTShareFileMessage>, ParseShareFile> },
    { BTMessage::_ID_DOWNLOAD_FILE, ReadWith<WithText<BTDownloadFileMessage>, ParseDownloadFile> },
    { BTMessage::_ID_PEER_LIST, ReadWith<PeerList, ParsePeerList> },
    { BTMessage::_ID_UNSHARE_FILE, ReadFixed<BTUnShareFileMessage> },
    { BTMessage::_ID_CHECK_FILE_REQ, ReadWith<WithText<BTFileKeyRequestMessage>, ParseFileKeyRequest> },
    { BTMessage::_ID_CHECK_FILE_ACK, ReadWith<WithText<BTCheckFileAckMessage>, ParseCheckFileAck> },
    { BTMessage::_ID_DOWNLOAD_FINISH, ReadFixed<BTDownloadFinishMessage> },
    { BTMessage::_ID_MANIFEST_REQ, ReadWith<ManifestReq, ParseManifestReq> },
    { BTMessage::_ID_MANIFEST_ACK, ReadWith<ManifestAck, ParseManifestAck> },
    { BTMessage::_ID_FILE_DATA_REQ, ReadWith<WithStringPair<BTFileDataMessage>, ParseFileDataReq> },
    { BTMessage::_ID_FILE_DATA_ACK, ReadWith<FileDataAck, ParseFileDataAck> },
    { BTMessage::_ID_PRODUCT_PEERS_REQ, ReadWith<WithText<BTProductPeersReqMessage>, ParseProductPeersReq> },
    { BTMessage::_ID_PRODUCT_PEERS_ACK, ReadWith<PeerEntries, ParsePeerEntries> },
    { BTMessage::_ID_RESOURCE_CHECK_REQ, ReadWith<WithText<BTFileKeyRequestMessage>, ParseFileKeyRequest> },
    { BTMessage::_ID_RESOURCE_CHECK_ACK, ReadFixed<BTResourceCheckAckMessage> },
    { BTMessage::_ID_PEERS_REQUEST, ReadWith<WithText<BTPeersRequestMessage>, ParsePeersRequest> },
    { BTMessage::_ID_PEERS_RESPONSE, ReadWith<PeerEntries, ParsePeerEntries> },
    { BTMessage::_ID_PEERS_REQUEST2, ReadWith<WithText<BTPeersRequestMessage>, ParsePeersRequest> },
};

// The returned label separates three outcomes: a header that cannot be read, an id without a row,
// and a parser's verdict together with the id. A message with a known id that is cut short is thus
// told apart from one with no header.
std::string Run(const _byte* data, _dword length)
{
    BTHeader header;
    if (!ParseHeader(data, length, header))
        return "refused: no header";
    for (const Reader& reader : sReaders)
    {
        // The reader gets the message from its first byte, not from the end of the header, because
        // the fixed records begin with the header themselves.
        if (reader.mID == header.mID)
            return std::string(reader.mRead(data, length) ? "accepted: " : "refused: ") +
                   std::to_string(header.mID);
    }
    return "unread id";
}

// A fixed record of the message's id with the given fields, the rest zero.
template <typename Fixed>
Fuzz::ByteWriter Message(_dword id, void (*fill)(Fixed&) = _null)
{
    // The whole record is cleared before the fields are set, so fields left alone and any padding
    // are zero and the corpus bytes are the same on every run.
    Fixed fixed;
    memset(&fixed, 0, sizeof(fixed));
    fixed.mHeader.mCategory = BTMessage::_CATEGORY;
    fixed.mHeader.mID = (_word) id;
    // A lambda without captures converts to this function pointer. It runs after the header is
    // set, so it only has to fill in the fields that matter, such as a count.
    if (fill != _null)
        fill(fixed);
    // The writer is returned rather than its bytes, so that the caller can append the texts or
    // entries that follow the fixed record.
    return Fuzz::ByteWriter().Put(fixed);
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    using Fuzz::ByteWriter;
    // Messages without a fixed record have their header written by hand as two words, the second
    // being the id.
    corpus.push_back(ByteWriter().Word(1).Word(BTMessage::_ID_MESSAGE).Text(L"tracker says hello").Get());
    corpus.push_back(Message<BTLoginMessage>(BTMessage::_ID_LOGIN).Get());
    corpus.push_back(Message<BTServerInfoMessage>(BTMessage::_ID_SERVER_INFO).Get());
    corpus.push_back(Message<BTClientInfoMessage>(BTMessage::_ID_CLIENT_INFO).Get());
    corpus.push_back(ByteWriter().Word(1).Word(BTMessage::_ID_USER_NAME).Field(L"player", 256).Get());
    corpus.push_back(ByteWriter().Word(1).Word(BTMessage::_ID_SEARCH_FILE).Text(L"data\\a.qlp").Get());
    corpus.push_back(Message<BTShareFileMessage>(BTMessage::_ID_SHARE_FILE).Text(L"a.qlp").Text(L"velkor").Get());
    // The same message with one text where the reader expects a pair, so that the corpus also
    // holds an input that ends early.
    corpus.push_back(Message<BTShareFileMessage>(BTMessage::_ID_SHARE_FILE).Text(L"a.qlp").Get());
    corpus.push_back(Message<BTDownloadFileMessage>(BTMessage::_ID_DOWNLOAD_FILE).Text(L"key").Get());
    ByteWriter peers = Message<BTPeerListMessage>(BTMessage::_ID_PEER_LIST, [](BTPeerListMessage& m) { m.mCount = 3; });
    for (int i = 0; i < 3; i++)
        peers.Dword(0x7F000001).Word(Address::_TYPE_UDP).Word((_word) (7000 + i)).Dword(10);
    corpus.push_back(peers.Get());
    corpus.push_back(Message<BTUnShareFileMessage>(BTMessage::_ID_UNSHARE_FILE).Get());
    corpus.push_back(Message<BTFileKeyRequestMessage>(BTMessage::_ID_CHECK_FILE_REQ).Text(L"a.qlp").Get());
    corpus.push_back(Message<BTCheckFileAckMessage>(BTMessage::_ID_CHECK_FILE_ACK).Text(L"a.qlp").Get());
    corpus.push_back(Message<BTDownloadFinishMessage>(BTMessage::_ID_DOWNLOAD_FINISH).Get());
    corpus.push_back(Message<BTManifestReqMessage>(BTMessage::_ID_MANIFEST_REQ).Text(L"velkor").Text(L"1.002").Get());
    // Two packages are announced and five texts follow, the last two being "base" and "art".
    corpus.push_back(Message<BTManifestAckMessage>(BTMessage::_ID_MANIFEST_ACK,
                                                   [](BTManifestAckMessage& m) { m.mPackageCount = 2; })
                         .Text(L"1.002").Text(L"VKGameMain.qlm").Text(L"2026-12-24").Text(L"base").Text(L"art")
                         .Get());
    corpus.push_back(Message<BTFileDataMessage>(BTMessage::_ID_FILE_DATA_REQ).Text(L"a.qlp").Text(L"velkor").Get());
    // The length of 5 is the size of "piece", the raw bytes that follow the record.
    corpus.push_back(Message<BTFileDataMessage>(BTMessage::_ID_FILE_DATA_ACK, [](BTFileDataMessage& m) { m.mLength = 5; })
                         .Raw("piece").Get());
    corpus.push_back(Message<BTProductPeersReqMessage>(BTMessage::_ID_PRODUCT_PEERS_REQ).Text(L"velkor").Get());
    // The two counts are 1 and 1, so two entries must follow, here all zero.
    ByteWriter entries = Message<BTPeerEntriesMessage>(BTMessage::_ID_PRODUCT_PEERS_ACK, [](BTPeerEntriesMessage& m) {
        m.mFirst = 1;
        m.mSecond = 1;
    });
    entries.Zeros(2 * sizeof(PeerEntry));
    corpus.push_back(entries.Get());
    corpus.push_back(Message<BTFileKeyRequestMessage>(BTMessage::_ID_RESOURCE_CHECK_REQ).Text(L"key").Get());
    corpus.push_back(Message<BTResourceCheckAckMessage>(BTMessage::_ID_RESOURCE_CHECK_ACK).Get());
    corpus.push_back(Message<BTPeersRequestMessage>(BTMessage::_ID_PEERS_REQUEST).Text(L"velkor").Get());
    // With no fill function both counts stay zero, which makes this an answer with no entries.
    corpus.push_back(Message<BTPeerEntriesMessage>(BTMessage::_ID_PEERS_RESPONSE).Get());
    corpus.push_back(Message<BTPeersRequestMessage>(BTMessage::_ID_PEERS_REQUEST2).Text(L"velkor").Get());
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    // No set-up function is given: the parsers work on the bytes alone and nothing is kept from
    // one input to the next.
    static const Target sTarget = { "bt_messages", _null, Corpus, Run, _null };
    return sTarget;
}
