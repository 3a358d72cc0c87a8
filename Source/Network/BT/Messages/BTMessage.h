// The peer-to-peer message protocol: every message is one payload of the
// engine's packet protocol, starting with {uint16 category 1, uint16 id}.
// Integers are little-endian and fields packed without padding; texts are
// UTF-16 with a NUL code unit; hashes are 16-byte file checksums, all zero
// when unknown. The records below are the fixed leading parts of the
// messages, byte for byte as they travel; strings and lists follow them.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

#include <stddef.h>

namespace Tessik
{

namespace BTMessage
{

enum
{
    _CATEGORY = 1,
    _NAME_NUMBER = 55,
    _HASH_SIZE = 16,
    // Limits of whole messages.
    _MAX_MESSAGE_SIZE = 1024,
    _MAX_MANIFEST_ACK_SIZE = 2048,
    _STRING_PAIR_AREA = 1008,
    _MAX_PIECE_LENGTH = 1024,
    _MAX_PEER_LIST_ENTRIES = 82,
    _USER_NAME_UNITS = 256,
    // The remote session id that peer entries name for the launcher's session.
    _DEFAULT_REMOTE_SESSION = 10,
    // The tracker's answer for a file it does not know.
    _UNKNOWN_SIZE = 0xFFFFFFFF,
};

// Message ids.
enum
{
    _ID_MESSAGE = 1,
    _ID_LOGIN = 2,
    _ID_LOGOUT = 3,
    _ID_SERVER_INFO = 4,
    _ID_CLIENT_INFO = 5,
    _ID_USER_NAME = 6,
    _ID_SEARCH_FILE = 17,
    _ID_SHARE_FILE = 18,
    _ID_DOWNLOAD_FILE = 19,
    _ID_PEER_LIST = 20,
    _ID_UNSHARE_FILE = 21,
    _ID_CHECK_FILE_REQ = 22,
    _ID_CHECK_FILE_ACK = 23,
    _ID_SHARE_MANY_FILES = 24,
    _ID_SHARE_MANY_FILES_ACK = 25,
    _ID_UNSHARE_MANY_FILES = 26,
    _ID_UNSHARE_MANY_FILES_ACK = 27,
    _ID_DOWNLOAD_FINISH = 28,
    _ID_MANIFEST_REQ = 29,
    _ID_MANIFEST_ACK = 30,
    _ID_FILE_DATA_REQ = 33,
    _ID_FILE_DATA_ACK = 34,
    _ID_PRODUCT_PEERS_REQ = 48,
    _ID_PRODUCT_PEERS_ACK = 49,
    _ID_RESOURCE_CHECK_REQ = 50,
    _ID_RESOURCE_CHECK_ACK = 51,
    _ID_PEERS_REQUEST = 52,
    _ID_PEERS_RESPONSE = 53,
    _ID_PEERS_REQUEST2 = 54,
};

// The name of message id (diagnostics print it); the empty text for ids
// without a name and for ids beyond the table.
const _char* GetName(_dword id);
// Writes the error line of a malformed message id of length bytes that the
// link of connection sent; the message is dropped.
void ReportMalformed(_dword connection, _dword id, _dword length);

}

#pragma pack(push, 1)

struct BTHeader
{
    _word mCategory;
    _word mID;
};

// A peer as the tracker lists it: its address and the session id a connect
// to it names.
struct PeerListEntry
{
    Address mAddress;
    _dword mRemoteSession;
};

// A peer as the peer exchange passes it on: the address a tracker sees, the
// host's own address (all zero when unknown) and its session id.
struct PeerEntry
{
    Address mPublic;
    Address mPrivate;
    _dword mRemoteSession;
};

struct BTLoginMessage
{
    BTHeader mHeader;
    _dword mProtocolID;
    _dword mReserved[3];
    _dword mMode;
    Address mAddress;
    _word mSessionID;
    _word mZero;
};

struct BTServerInfoMessage
{
    BTHeader mHeader;
    _dword mClients;
    _dword mConnectionID;
    Address mAddress;
    _byte mZero[56];
};

struct BTClientInfoMessage
{
    BTHeader mHeader;
    _dword mDLPeerNumber;
    _dword mULPeerNumber;
    float mDLSpeed;
    float mULSpeed;
    float mDataRate;
    _dword mNormalTaskNumber;
    _dword mBackgroundTaskNumber;
    _dword mDLFileNumber;
    _dword mULFileNumber;
    Address mId;
    _byte mZero[40];
};

struct BTUserNameMessage
{
    BTHeader mHeader;
    _word mName[BTMessage::_USER_NAME_UNITS];
};

// 18: then a string pair (file name, product).
struct BTShareFileMessage
{
    BTHeader mHeader;
    _byte mHash[BTMessage::_HASH_SIZE];
    _dword mSize;
};

// 19: then the search key.
struct BTDownloadFileMessage
{
    BTHeader mHeader;
    _dword mTaskID;
    _dword mKind;
    _byte mHash[BTMessage::_HASH_SIZE];
};

// 20: then mCount PeerListEntry records.
struct BTPeerListMessage
{
    BTHeader mHeader;
    _dword mTaskID;
    _byte mHash[BTMessage::_HASH_SIZE];
    _dword mSize;
    _dword mCount;
};

struct BTUnShareFileMessage
{
    BTHeader mHeader;
    _byte mHash[BTMessage::_HASH_SIZE];
    _dword mWord;
};

// 22 and 50: then the file key.
struct BTFileKeyRequestMessage
{
    BTHeader mHeader;
    _dword mTaskID;
    _byte mHash[BTMessage::_HASH_SIZE];
};

// 23: then the file's name.
struct BTCheckFileAckMessage
{
    BTHeader mHeader;
    _dword mSame;
    _dword mTaskID;
    _byte mHash[BTMessage::_HASH_SIZE];
    _dword mSize;
};

struct BTDownloadFinishMessage
{
    BTHeader mHeader;
    _dword mZero;
};

// 29: then product and version selector.
struct BTManifestReqMessage
{
    BTHeader mHeader;
    _dword mTaskID;
};

// 30: then version, file, date and mPackageCount package names.
struct BTManifestAckMessage
{
    BTHeader mHeader;
    _dword mTaskID;
    _dword mSize;
    _byte mHash[BTMessage::_HASH_SIZE];
    _dword mPackageCount;
};

// 33: then a string pair (file name, product); 34: then mLength bytes.
struct BTFileDataMessage
{
    BTHeader mHeader;
    _dword mTaskID;
    _dword mOffset;
    _dword mLength;
};

// 48: then the product.
struct BTProductPeersReqMessage
{
    BTHeader mHeader;
    _byte mUnused[8];
    _dword mWanted;
};

// 49 and 53: then the entries, mFirst + mSecond PeerEntry records. In 49 the
// first count is the seeders' and the peers come first; in 53 the first count
// is the peers' (which also come first).
struct BTPeerEntriesMessage
{
    BTHeader mHeader;
    _word mFirst;
    _word mSecond;
};

struct BTResourceCheckAckMessage
{
    BTHeader mHeader;
    _dword mTaskID;
    _dword mHas;
};

// 52 and 54: then the product.
struct BTPeersRequestMessage
{
    BTHeader mHeader;
    PeerEntry mRequester;
    _word mWanted;
    _word mWantedSeeders;
};

#pragma pack(pop)

static_assert(sizeof(BTHeader) == 4, "the message header is 4 bytes");
static_assert(sizeof(PeerListEntry) == 12, "a peer-list entry is 12 bytes");
static_assert(sizeof(PeerEntry) == 20, "a peer entry is 20 bytes");
static_assert(sizeof(BTLoginMessage) == 36 && offsetof(BTLoginMessage, mMode) == 20 &&
                  offsetof(BTLoginMessage, mAddress) == 24 && offsetof(BTLoginMessage, mSessionID) == 32,
              "login layout");
static_assert(sizeof(BTServerInfoMessage) == 76 && offsetof(BTServerInfoMessage, mAddress) == 12,
              "server info layout");
static_assert(sizeof(BTClientInfoMessage) == 88 && offsetof(BTClientInfoMessage, mDataRate) == 20 &&
                  offsetof(BTClientInfoMessage, mId) == 40,
              "client info layout");
static_assert(sizeof(BTUserNameMessage) == 516, "user name layout");
static_assert(sizeof(BTShareFileMessage) == 24, "share file layout");
static_assert(sizeof(BTDownloadFileMessage) == 28, "download file layout");
static_assert(sizeof(BTPeerListMessage) == 32 && offsetof(BTPeerListMessage, mCount) == 28, "peer list layout");
static_assert(sizeof(BTUnShareFileMessage) == 24, "unshare file layout");
static_assert(sizeof(BTFileKeyRequestMessage) == 24, "file key request layout");
static_assert(sizeof(BTCheckFileAckMessage) == 32 && offsetof(BTCheckFileAckMessage, mSize) == 28,
              "check file answer layout");
static_assert(sizeof(BTDownloadFinishMessage) == 8, "download finish layout");
static_assert(sizeof(BTManifestReqMessage) == 8, "manifest request layout");
static_assert(sizeof(BTManifestAckMessage) == 32 && offsetof(BTManifestAckMessage, mPackageCount) == 28,
              "manifest answer layout");
static_assert(sizeof(BTFileDataMessage) == 16, "file data layout");
static_assert(sizeof(BTProductPeersReqMessage) == 16, "product peers request layout");
static_assert(sizeof(BTPeerEntriesMessage) == 8, "peer entries layout");
static_assert(sizeof(BTResourceCheckAckMessage) == 12, "resource check answer layout");
static_assert(sizeof(BTPeersRequestMessage) == 28 && offsetof(BTPeersRequestMessage, mWanted) == 24,
              "peers request layout");

}
