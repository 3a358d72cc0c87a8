// The one place where received peer-to-peer messages are read. Every parser
// takes the whole message (header included) and its length, checks each
// field against the length before it reads it, and returns 0 for a message
// shorter than its layout, a string without its NUL, a count whose entries
// pass the end, or a data piece over 1024 bytes or past the end. Outputs are
// only meaningful when the parser returned 1.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

#include <string.h>

namespace Tessik
{

namespace BTMessageParser
{

// A fixed record followed by one string.
template <typename Fixed>
struct WithText
{
    Fixed mFixed;
    String mText;
};

// A fixed record followed by a string pair; without a second string the
// product is empty and mHasProduct 0.
template <typename Fixed>
struct WithStringPair
{
    Fixed mFixed;
    String mFile;
    String mProduct;
    _bool mHasProduct;
};

struct PeerList
{
    BTPeerListMessage mFixed;
    Array<PeerListEntry> mEntries;
};

// 49 and 53: the counts as sent and their entries in order.
struct PeerEntries
{
    BTPeerEntriesMessage mFixed;
    Array<PeerEntry> mEntries;
};

struct ManifestReq
{
    _dword mTaskID;
    String mProduct;
    String mSelector;
};

struct ManifestAck
{
    _dword mTaskID;
    GameMainManifestInfo mInfo;
};

// 34: the piece points into the message.
struct FileDataAck
{
    BTFileDataMessage mFixed;
    const _byte* mPiece;
};

// The header of any message of at least 4 bytes.
_bool ParseHeader(const void* data, _dword length, BTHeader& header);

// A message that is one fixed record (extra bytes after it are ignored).
template <typename Fixed>
_bool ParseFixed(const void* data, _dword length, Fixed& fixed)
{
    if (data == _null || length < sizeof(Fixed))
        return _false;
    memcpy(&fixed, data, sizeof(Fixed));
    return _true;
}

// 1 and 17: the header, then a text.
_bool ParseText(const void* data, _dword length, String& text);
// 6: the name field must hold its NUL.
_bool ParseUserName(const void* data, _dword length, String& name);
// 18.
_bool ParseShareFile(const void* data, _dword length, WithStringPair<BTShareFileMessage>& message);
// 19.
_bool ParseDownloadFile(const void* data, _dword length, WithText<BTDownloadFileMessage>& message);
// 20: at most 82 entries.
_bool ParsePeerList(const void* data, _dword length, PeerList& message);
// 22 and 50.
_bool ParseFileKeyRequest(const void* data, _dword length, WithText<BTFileKeyRequestMessage>& message);
// 23.
_bool ParseCheckFileAck(const void* data, _dword length, WithText<BTCheckFileAckMessage>& message);
// 29.
_bool ParseManifestReq(const void* data, _dword length, ManifestReq& message);
// 30.
_bool ParseManifestAck(const void* data, _dword length, ManifestAck& message);
// 33.
_bool ParseFileDataReq(const void* data, _dword length, WithStringPair<BTFileDataMessage>& message);
// 34.
_bool ParseFileDataAck(const void* data, _dword length, FileDataAck& message);
// 48.
_bool ParseProductPeersReq(const void* data, _dword length, WithText<BTProductPeersReqMessage>& message);
// 49 and 53.
_bool ParsePeerEntries(const void* data, _dword length, PeerEntries& message);
// 52 and 54.
_bool ParsePeersRequest(const void* data, _dword length, WithText<BTPeersRequestMessage>& message);

}

}
