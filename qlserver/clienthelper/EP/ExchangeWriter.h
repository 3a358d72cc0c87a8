// Building the item exchange's requests: a fixed part, then each in-packet
// array's elements at the current end of the message, its header's offset
// pointing there. The sizes are computed first, in 64 bits, so that a
// request whose parts do not fit into a message is refused before anything
// is written.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/EP/ExchangeItem.h"

namespace QLClientHelper1
{

// The largest request the exchange client builds.
static constexpr _qword EP_LARGEST_REQUEST = 0x7FFFFFFF;

// The bytes of text's array: its characters and one NUL (null: the empty
// text).
_qword TextArrayBytes(const _char* text);
// The bytes of an item entry that carries user and session (their array
// bytes) in place of the item's own names.
_qword ItemEntryBytes(const ExchangeItem& item, _qword userBytes, _qword sessionBytes);

class ExchangeWriter
{
public:
    // buffer holds capacity bytes, of which the first fixed are the
    // request's fixed part; arrays follow it.
    ExchangeWriter(_byte* buffer, _dword capacity, _dword fixed);

    // The array whose header lies at header (an offset in the buffer) gets
    // count elements starting at the current end: the bytes at data (null
    // when bytes is 0), or for entries of their own size the writes that
    // follow (ItemEntry).
    void Array(_dword header, _dword count, const void* data, _dword bytes);
    // The text's characters and a NUL; null is the empty text.
    void Text(_dword header, const _char* text);
    // An item entry at the end, with user and session as its names: text 2,
    // text 1, user, session, then the unit entries, each with its data
    // before its pairs.
    void ItemEntry(const ExchangeItem& item, const _char* user, const _char* session);
    // The bytes written so far, the fixed part included.
    _dword End() const { return m_End; }

private:
    // Whether bytes at offset lie within the buffer (asserted).
    _bool Fits(_dword offset, _dword bytes) const;
    // Bytes at the end, zeroed; their offset.
    _dword Reserve(_dword bytes);
    void Value(_dword offset, _dword value);
    void UnitEntry(const ExchangeItemUnit& unit);

    _byte* m_pBuffer;
    _dword m_Capacity;
    _dword m_End;
};

}
