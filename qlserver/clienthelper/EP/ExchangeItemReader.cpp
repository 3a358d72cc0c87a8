// Reading item entries: every array is validated against the end of the
// block it lies in before anything of it is read.
#include "qlserver/clienthelper/EP/ExchangeItem.h"

#include "Utils/LSArray.h"

#include <initializer_list>

#include "qlserver/clienthelper/CP/ChatWire.h"

namespace QLClientHelper1
{

namespace
{

typedef QLFC::Utils::LSArray<_byte> Bytes;
typedef QLFC::Utils::LSArray<_word> Units;
typedef QLFC::Utils::LSArray<ExchangeItemPair> Pairs;

enum : _dword
{
    _ITEM_UNITS = 20,
    _ITEM_TEXT1 = 28,
    _ITEM_TEXT2 = 36,
    _ITEM_USER = 44,
    _ITEM_SESSION = 52,
    _ITEM_FIXED = 60,
    _UNIT_PAIRS = 8,
    _UNIT_DATA = 16,
    _UNIT_FIXED = 24,
};

static_assert(sizeof(ExchangeItemPair) == 8, "an item pair is two uint32");

template <typename Array>
const Array* ArrayAt(const _byte* entry, _dword offset)
{
    return reinterpret_cast<const Array*>(entry + offset);
}

// The entry's length when fixed and the arrays at offsets fit into
// remaining bytes; -1 otherwise.
int UnitLength(const _byte* unit, _dword remaining)
{
    if (remaining < _UNIT_FIXED)
        return -1;
    const int pairs = ArrayAt<Pairs>(unit, _UNIT_PAIRS)->Validate(unit + remaining);
    const int data = ArrayAt<Bytes>(unit, _UNIT_DATA)->Validate(unit + remaining);
    if (pairs < 0 || data < 0)
        return -1;
    const _qword size = (_qword) _UNIT_FIXED + (_qword) pairs + (_qword) data;
    return size > remaining ? -1 : (int) size;
}

int ItemLength(const _byte* item, _dword remaining)
{
    if (remaining < _ITEM_FIXED)
        return -1;
    const _byte* end = item + remaining;
    _qword size = _ITEM_FIXED;
    const int units = ArrayAt<Bytes>(item, _ITEM_UNITS)->ValidateEach(end, UnitLength);
    if (units < 0)
        return -1;
    size += (_qword) units;
    for (_dword offset : { _ITEM_TEXT1, _ITEM_TEXT2, _ITEM_USER, _ITEM_SESSION })
    {
        const int text = ArrayAt<Units>(item, offset)->Validate(end);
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
    const _byte* pairs = DataOf<Pairs>(unit, _UNIT_PAIRS);
    for (_dword i = 0; pairs != _null && i < ArrayAt<Pairs>(unit, _UNIT_PAIRS)->mNumber; i++)
        result.m_Pairs.Append(ReadAt<ExchangeItemPair>(pairs, i * (_dword) sizeof(ExchangeItemPair)));
    const _byte* data = DataOf<Bytes>(unit, _UNIT_DATA);
    for (_dword i = 0; data != _null && i < ArrayAt<Bytes>(unit, _UNIT_DATA)->mNumber; i++)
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
    const Bytes* units = ArrayAt<Bytes>(item, _ITEM_UNITS);
    _dword position = _ITEM_UNITS + units->mOffset;
    for (_dword i = 0; i < units->mNumber; i++)
    {
        const int size = UnitLength(item + position, remaining - position);
        result.m_Units.Append(ReadUnit(item + position));
        position += (_dword) size;
    }
    result.m_Text1 = TextAt(item, _ITEM_TEXT1);
    result.m_Text2 = TextAt(item, _ITEM_TEXT2);
    result.m_UserName = TextAt(item, _ITEM_USER);
    result.m_SessionName = TextAt(item, _ITEM_SESSION);
    return result;
}

}

_bool ReadItemEntries(const _byte* list, const _byte* end, Tessik::Array<ExchangeItem>& items)
{
    const Bytes* array = reinterpret_cast<const Bytes*>(list);
    if (array->ValidateEach(end, ItemLength) < 0)
        return _false;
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
