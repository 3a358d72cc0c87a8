/*
 * Turns the bytes of one received message into typed structures. Parsers with variable parts run a
 * BTMessageReader over the data: the fixed record comes first, then its strings or entries in the
 * order the builders write them. A read that does not fit makes the reader fail for good, so
 * several reads can share one check, while counts and lengths taken from the record are checked
 * before use. No parser compares the message id, so the caller has to choose the parser that suits
 * the message.
 */
#include "Source/Network/BT/Messages/BTMessageParser.h"

#include "Source/Network/BT/Messages/BTMessageReader.h"

namespace Tessik
{

namespace
{

template <typename Fixed>
_bool ReadWithText(const void* data, _dword length, BTMessageParser::WithText<Fixed>& message)
{
    BTMessageReader reader(data, length);
    reader.Read(&message.mFixed, sizeof(Fixed));
    reader.ReadString(message.mText);
    // One check covers both reads, as ReadString fails once Read has failed. Bytes after the
    // text's NUL are ignored.
    return reader.Good();
}

// The second string is there when any byte follows the first one's NUL.
template <typename Fixed>
_bool ReadWithStringPair(const void* data, _dword length, BTMessageParser::WithStringPair<Fixed>& message)
{
    BTMessageReader reader(data, length);
    reader.Read(&message.mFixed, sizeof(Fixed));
    reader.ReadString(message.mFile);
    message.mProduct = L"";
    // A single leftover byte also counts as a second string; it cannot hold a 2-byte NUL, so the
    // message is then refused.
    message.mHasProduct = reader.Good() && reader.Remaining() > 0;
    if (message.mHasProduct)
        reader.ReadString(message.mProduct);
    return reader.Good();
}

// count records of entrysize bytes appended to entries.
template <typename Entry>
_bool ReadEntries(BTMessageReader& reader, _dword count, Array<Entry>& entries)
{
    // Dividing the bytes left avoids the overflow that count * sizeof(Entry) could have. If an
    // entry took 12 bytes and 100 were left, 8 would fit and a count of 9 would be refused before
    // anything is appended.
    if (!reader.Good() || count > reader.Remaining() / sizeof(Entry))
        return _false;
    for (_dword i = 0; i < count; i++)
    {
        Entry entry;
        reader.Read(&entry, sizeof(entry));
        entries.Append(entry);
    }
    return reader.Good();
}

}

_bool BTMessageParser::ParseHeader(const void* data, _dword length, BTHeader& header)
{
    return ParseFixed(data, length, header);
}

_bool BTMessageParser::ParseText(const void* data, _dword length, String& text)
{
    BTMessageReader reader(data, length);
    reader.Skip(sizeof(BTHeader));
    reader.ReadString(text);
    return reader.Good();
}

_bool BTMessageParser::ParseUserName(const void* data, _dword length, String& name)
{
    if (length < sizeof(BTUserNameMessage))
        return _false;
    // The reader gets the record size instead of length, so a NUL in bytes after the name field
    // does not count.
    BTMessageReader reader(data, sizeof(BTUserNameMessage));
    reader.Skip(sizeof(BTHeader));
    return reader.ReadString(name);
}

_bool BTMessageParser::ParseShareFile(const void* data, _dword length, WithStringPair<BTShareFileMessage>& message)
{
    return ReadWithStringPair(data, length, message);
}

_bool BTMessageParser::ParseDownloadFile(const void* data, _dword length, WithText<BTDownloadFileMessage>& message)
{
    return ReadWithText(data, length, message);
}

_bool BTMessageParser::ParsePeerList(const void* data, _dword length, PeerList& message)
{
    BTMessageReader reader(data, length);
    reader.Read(&message.mFixed, sizeof(message.mFixed));
    // The count is looked at only after Good, since a failed Read leaves the record unfilled.
    return reader.Good() && message.mFixed.mCount <= BTMessage::_MAX_PEER_LIST_ENTRIES &&
           ReadEntries(reader, message.mFixed.mCount, message.mEntries);
}

_bool BTMessageParser::ParseFileKeyRequest(const void* data, _dword length,
                                           WithText<BTFileKeyRequestMessage>& message)
{
    return ReadWithText(data, length, message);
}

_bool BTMessageParser::ParseCheckFileAck(const void* data, _dword length, WithText<BTCheckFileAckMessage>& message)
{
    return ReadWithText(data, length, message);
}

_bool BTMessageParser::ParseManifestReq(const void* data, _dword length, ManifestReq& message)
{
    BTManifestReqMessage fixed;
    BTMessageReader reader(data, length);
    reader.Read(&fixed, sizeof(fixed));
    reader.ReadString(message.mProduct);
    reader.ReadString(message.mSelector);
    message.mTaskID = fixed.mTaskID;
    return reader.Good();
}

// Each package name takes at least its NUL, so a count beyond the bytes left
// is refused before anything is read.
_bool BTMessageParser::ParseManifestAck(const void* data, _dword length, ManifestAck& message)
{
    BTManifestAckMessage fixed;
    BTMessageReader reader(data, length);
    reader.Read(&fixed, sizeof(fixed));
    GameMainManifestInfo& info = message.mInfo;
    reader.ReadString(info.mVersion);
    reader.ReadString(info.mFile);
    reader.ReadString(info.mDate);
    // Good comes first for the same reason: the count is unset after a failed read. With 8 bytes
    // left at most 4 names are possible, so a count of 5 is refused.
    if (!reader.Good() || fixed.mPackageCount > reader.Remaining() / sizeof(_char))
        return _false;
    // The loop appends, so names from an earlier use of message have to go first.
    info.mPackages.Clear();
    for (_dword i = 0; i < fixed.mPackageCount; i++)
    {
        String package;
        if (!reader.ReadString(package))
            return _false;
        info.mPackages.Append(package);
    }
    message.mTaskID = fixed.mTaskID;
    info.mSize = fixed.mSize;
    memcpy(info.mHash, fixed.mHash, sizeof(info.mHash));
    return _true;
}

_bool BTMessageParser::ParseFileDataReq(const void* data, _dword length, WithStringPair<BTFileDataMessage>& message)
{
    return ReadWithStringPair(data, length, message);
}

_bool BTMessageParser::ParseFileDataAck(const void* data, _dword length, FileDataAck& message)
{
    BTMessageReader reader(data, length);
    reader.Read(&message.mFixed, sizeof(message.mFixed));
    // Past the record, Current is the first byte of the piece. Nothing is copied, so mPiece is
    // valid only as long as the received data.
    message.mPiece = reader.Current();
    return reader.Good() && message.mFixed.mLength <= BTMessage::_MAX_PIECE_LENGTH &&
           message.mFixed.mLength <= reader.Remaining();
}

_bool BTMessageParser::ParseProductPeersReq(const void* data, _dword length,
                                            WithText<BTProductPeersReqMessage>& message)
{
    return ReadWithText(data, length, message);
}

_bool BTMessageParser::ParsePeerEntries(const void* data, _dword length, PeerEntries& message)
{
    BTMessageReader reader(data, length);
    reader.Read(&message.mFixed, sizeof(message.mFixed));
    // The sum of the two 16-bit counts can reach 131070, hence the 32-bit cast. Both groups land
    // in one array, and telling them apart by mFirst is left to the caller.
    return reader.Good() &&
           ReadEntries(reader, (_dword) message.mFixed.mFirst + message.mFixed.mSecond, message.mEntries);
}

_bool BTMessageParser::ParsePeersRequest(const void* data, _dword length, WithText<BTPeersRequestMessage>& message)
{
    return ReadWithText(data, length, message);
}

}
