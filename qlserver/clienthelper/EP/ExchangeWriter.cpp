// ExchangeWriter: item entries and the arrays of the exchange's requests.
#include "qlserver/clienthelper/EP/ExchangeWriter.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Utils/LSArray.h"

namespace QLClientHelper1
{

namespace
{

const _char* TextOrEmpty(const _char* text)
{
    return text != _null ? text : Tessik::StringQuery::EmptyText();
}

_qword UnitEntryBytes(const ExchangeItemUnit& unit)
{
    // Must equal what UnitEntry appends: 5 data bytes and 2 pairs give 24 + 5 + 16 = 45. Nothing
    // is padded, so the next entry may start at an odd offset.
    return (_qword) EP_UNIT_FIXED + (_qword) unit.m_Data.Number() +
           (_qword) unit.m_Pairs.Number() * sizeof(ExchangeItemPair);
}

}

_qword TextArrayBytes(const _char* text)
{
    // Counts the terminator, which Text writes as well; null costs the same as an empty text.
    return ((_qword) Tessik::StringQuery::Length(TextOrEmpty(text)) + 1) * sizeof(_char);
}

_qword ItemEntryBytes(const ExchangeItem& item, _qword userBytes, _qword sessionBytes)
{
    // The names' sizes come from the caller because ItemEntry writes the names passed to it, not
    // the item's own m_UserName and m_SessionName.
    _qword bytes = (_qword) EP_ITEM_FIXED + TextArrayBytes(item.m_Text1.Text()) + TextArrayBytes(item.m_Text2.Text()) +
                   userBytes + sessionBytes;
    for (_dword i = 0; i < item.m_Units.Number(); i++)
        bytes += UnitEntryBytes(item.m_Units[i]);
    return bytes;
}

ExchangeWriter::ExchangeWriter(_byte* buffer, _dword capacity, _dword fixed)
    : m_pBuffer(buffer), m_Capacity(capacity), m_End(fixed)
{
}

// The sizes were computed before the buffer was sized: a write beyond it is
// a fault of the caller, asserted and left out.
_bool ExchangeWriter::Fits(_dword offset, _dword bytes) const
{
    // Subtracting avoids the wrap that a sum could have: with capacity 100, offset 90 and
    // 0xFFFFFFF0 bytes, the sum would wrap to 74 and seem to fit.
    const _bool fits = offset <= m_Capacity && bytes <= m_Capacity - offset;
    TESSIK_ASSERT( fits );
    return fits;
}

_dword ExchangeWriter::Reserve(_dword bytes)
{
    const _dword start = m_End;
    if (!Fits(start, bytes))
        return start;
    // Cleared so that bytes left in the buffer from earlier use do not travel in fields not yet
    // written.
    Tessik::Memory::MemSet(m_pBuffer + start, 0, bytes);
    m_End += bytes;
    return start;
}

void ExchangeWriter::Value(_dword offset, _dword value)
{
    // Fills in a field at a given place and leaves m_End alone; only Reserve and Array move the
    // end.
    if (Fits(offset, sizeof(value)))
        Tessik::Memory::MemCpy(m_pBuffer + offset, &value, sizeof(value));
}

void ExchangeWriter::Array(_dword header, _dword count, const void* data, _dword bytes)
{
    Value(header, count);
    // The offset counts from the array's own header, not from the message: a header at 8 with data
    // appended at 32 gets 24. It is written for an empty array too.
    Value(header + 4, m_End - header);
    if (bytes == 0 || !Fits(m_End, bytes))
        return;
    Tessik::Memory::MemCpy(m_pBuffer + m_End, data, bytes);
    m_End += bytes;
}

void ExchangeWriter::Text(_dword header, const _char* text)
{
    const _char* characters = TextOrEmpty(text);
    const _dword count = Tessik::StringQuery::Length(characters) + 1;
    Array(header, count, characters, count * (_dword) sizeof(_char));
}

void ExchangeWriter::ItemEntry(const ExchangeItem& item, const _char* user, const _char* session)
{
    const _dword entry = Reserve(EP_ITEM_FIXED);
    const _dword values[] = { item.m_ItemID, item.m_Value1, item.m_Value2, item.m_Value3, item.m_Value4 };
    // The five values fill bytes 0 to 19, right up to the units' header at EP_ITEM_UNITS.
    for (_dword i = 0; i < 5; i++)
        Value(entry + i * 4, values[i]);
    Text(entry + EP_ITEM_TEXT2, item.m_Text2.Text());
    Text(entry + EP_ITEM_TEXT1, item.m_Text1.Text());
    Text(entry + EP_ITEM_USER, user);
    Text(entry + EP_ITEM_SESSION, session);
    Value(entry + EP_ITEM_UNITS, item.m_Units.Number());
    // Comes after the four texts because the current end becomes the first unit's position. The
    // units must then follow without a gap, since a reader finds each one by adding up the lengths
    // before it.
    Value(entry + EP_ITEM_UNITS + 4, m_End - (entry + EP_ITEM_UNITS));
    for (_dword i = 0; i < item.m_Units.Number(); i++)
        UnitEntry(item.m_Units[i]);
}

void ExchangeWriter::UnitEntry(const ExchangeItemUnit& unit)
{
    const _dword entry = Reserve(EP_UNIT_FIXED);
    Value(entry, unit.m_ValueA);
    Value(entry + 4, unit.m_ValueB);
    const _dword dataBytes = unit.m_Data.Number();
    // The data goes in before the pairs, though the pairs' header comes first; readers go by the
    // offsets. An empty array passes null, as it has no first element to point at.
    Array(entry + EP_UNIT_DATA, dataBytes, dataBytes != 0 ? &unit.m_Data[0] : _null, dataBytes);
    const _dword pairs = unit.m_Pairs.Number();
    Array(entry + EP_UNIT_PAIRS, pairs, pairs != 0 ? &unit.m_Pairs[0] : _null, pairs * (_dword) sizeof(ExchangeItemPair));
}

}
