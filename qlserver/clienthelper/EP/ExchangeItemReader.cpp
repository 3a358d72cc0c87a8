// Reading item entries: every array is validated against the end of the
// block it lies in before anything of it is read, and one whose elements
// would start inside its own header is refused before the array's own check
// could assert on it.
#include "qlserver/clienthelper/EP/ExchangeItem.h"

#include "Utils/LSArray.h"

#include <initializer_list>

#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

typedef QLFC::Utils::LSArray<_byte> Bytes;
typedef QLFC::Utils::LSArray<_word> Units;
typedef QLFC::Utils::LSArray<ExchangeItemPair> Pairs;

static_assert(sizeof(ExchangeItemPair) == 8, "an item pair is two uint32");

template <typename Array>
const Array* ArrayAt(const _byte* entry, _dword offset)
{
    return reinterpret_cast<const Array*>(entry + offset);
}

// The data length of the array of fixed-size elements at entry + offset
// (whose header lies before end), or -1.
template <typename Array>
int ArrayBytes(const _byte* entry, _dword offset, const _byte* end)
{
    return QLFC::Utils::HasArrayOffset(entry + offset) ? ArrayAt<Array>(entry, offset)->Validate(end) : -1;
}

// The data length of the array of variable entries whose header is at
// list, each measured by length; -1 when the header, an entry or an array in
// one does not lie before end.
int EntriesBytes(const _byte* list, const _byte* end, Bytes::LengthFunction length)
{
    if (end < list || end - list < (int) sizeof(Bytes) || !QLFC::Utils::HasArrayOffset(list))
        return -1;
    return ArrayAt<Bytes>(list, 0)->ValidateEach(end, length);
}

// The entry's length when fixed and the arrays at offsets fit into
// remaining bytes; -1 otherwise.
int UnitLength(const _byte* unit, _dword remaining)
{
    if (remaining < EP_UNIT_FIXED)
        return -1;
    const int pairs = ArrayBytes<Pairs>(unit, EP_UNIT_PAIRS, unit + remaining);
    const int data = ArrayBytes<Bytes>(unit, EP_UNIT_DATA, unit + remaining);
    if (pairs < 0 || data < 0)
        return -1;
    const _qword size = (_qword) EP_UNIT_FIXED + (_qword) pairs + (_qword) data;
    return size > remaining ? -1 : (int) size;
}

int ItemLength(const _byte* item, _dword remaining)
{
    if (remaining < EP_ITEM_FIXED)
        return -1;
    const _byte* end = item + remaining;
    _qword size = EP_ITEM_FIXED;
    const int units = EntriesBytes(item + EP_ITEM_UNITS, end, UnitLength);
    if (units < 0)
        return -1;
    size += (_qword) units;
    for (_dword offset : { EP_ITEM_TEXT1, EP_ITEM_TEXT2, EP_ITEM_USER, EP_ITEM_SESSION })
    {
        const int text = ArrayBytes<Units>(item, offset, end);
        if (text < 0)
            return -1;
        size += (_qword) text;
    }
    return size > remaining ? -1 : (int) size;
}

// The first element of a validated array (its data), or null when empty.
template <typename Array>
const _byte* DataOf(const _byte* entry, _dword offset)
{
    const Array* array = ArrayAt<Array>(entry, offset);
    return array->mNumber != 0 ? entry + offset + array->mOffset : _null;
}

Tessik::String TextAt(const _byte* item, _dword offset)
{
    const Units* text = ArrayAt<Units>(item, offset);
    const _byte* units = DataOf<Units>(item, offset);
    return units != _null ? TextOfBytes(units, (_dword) text->DataLength()) : Tessik::String();
}

ExchangeItemUnit ReadUnit(const _byte* unit)
{
    ExchangeItemUnit result;
    result.m_ValueA = ReadAt<_dword>(unit, 0);
    result.m_ValueB = ReadAt<_dword>(unit, 4);
    const _byte* pairs = DataOf<Pairs>(unit, EP_UNIT_PAIRS);
    for (_dword i = 0; pairs != _null && i < ArrayAt<Pairs>(unit, EP_UNIT_PAIRS)->mNumber; i++)
        result.m_Pairs.Append(ReadAt<ExchangeItemPair>(pairs, i * (_dword) sizeof(ExchangeItemPair)));
    const _byte* data = DataOf<Bytes>(unit, EP_UNIT_DATA);
    for (_dword i = 0; data != _null && i < ArrayAt<Bytes>(unit, EP_UNIT_DATA)->mNumber; i++)
        result.m_Data.Append(data[i]);
    return result;
}

// remaining: the bytes from the item to the end of its block.
ExchangeItem ReadItem(const _byte* item, _dword remaining)
{
    ExchangeItem result;
    result.m_ItemID = ReadAt<_dword>(item, 0);
    result.m_Value1 = ReadAt<_dword>(item, 4);
    result.m_Value2 = ReadAt<_dword>(item, 8);
    result.m_Value3 = ReadAt<_dword>(item, 12);
    result.m_Value4 = ReadAt<_dword>(item, 16);
    const Bytes* units = ArrayAt<Bytes>(item, EP_ITEM_UNITS);
    _dword position = EP_ITEM_UNITS + units->mOffset;
    for (_dword i = 0; i < units->mNumber; i++)
    {
        const int size = UnitLength(item + position, remaining - position);
        result.m_Units.Append(ReadUnit(item + position));
        position += (_dword) size;
    }
    result.m_Text1 = TextAt(item, EP_ITEM_TEXT1);
    result.m_Text2 = TextAt(item, EP_ITEM_TEXT2);
    result.m_UserName = TextAt(item, EP_ITEM_USER);
    result.m_SessionName = TextAt(item, EP_ITEM_SESSION);
    return result;
}

}

int ItemEntriesLength(const _byte* list, const _byte* end)
{
    return EntriesBytes(list, end, ItemLength);
}

_bool ReadItemEntries(const _byte* list, const _byte* end, Tessik::Array<ExchangeItem>& items)
{
    if (ItemEntriesLength(list, end) < 0)
        return _false;
    const Bytes* array = reinterpret_cast<const Bytes*>(list);
    const _dword remaining = (_dword) (end - list);
    _dword position = array->mOffset;
    for (_dword i = 0; i < array->mNumber; i++)
    {
        const _dword size = (_dword) ItemLength(list + position, remaining - position);
        items.Append(ReadItem(list + position, remaining - position));
        position += size;
    }
    return _true;
}

}
