// Values of typed-variable nodes and the names of the types.
#include "Source/Common/Formats/Variable.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include <string.h>

namespace Tessik
{

namespace
{

// Indexed by type - _TYPE_CHR, so the order must match the type constants from _TYPE_CHR to
// _TYPE_STT. The array names below follow the same order.
const _char* const _TYPE_NAMES[] = { L"CHR", L"TNY", L"SHT", L"LNG", L"BYT", L"WOD", L"DWD", L"FLT", L"STR", L"STT" };
const _char* const _ARRAY_TYPE_NAMES[] = { L"#CHR", L"#TNY", L"#SHT", L"#LNG", L"#BYT", L"#WOD", L"#DWD", L"#FLT", L"#STR",
                                           L"#STT" };

// Types whose values share a width store one another's value texts: the family
// is the signed member of the pair (TNY for TNY and BYT, and so on); 0 for
// types without a plain value.
_dword ValueFamily(_dword type)
{
    switch (type)
    {
    case Variable::_TYPE_BYT: return Variable::_TYPE_TNY;
    case Variable::_TYPE_WOD: return Variable::_TYPE_SHT;
    case Variable::_TYPE_DWD: return Variable::_TYPE_LNG;
    case Variable::_TYPE_CHR:
    case Variable::_TYPE_TNY:
    case Variable::_TYPE_SHT:
    case Variable::_TYPE_LNG:
    case Variable::_TYPE_FLT:
    case Variable::_TYPE_STR: return type;
    default: return Variable::_TYPE_NONE;
    }
}

}

_dword Variable::GetDword() const
{
    // A node of another type also reads as 0, so the result alone does not tell a stored 0 from a
    // wrong type.
    return ValueFamily(mType) == _TYPE_LNG ? mValue : 0;
}

void Variable::SetDword(_dword value)
{
    if (ValueFamily(mType) == _TYPE_LNG)
        mValue = value;
}

void Variable::SetWord(_word value)
{
    // Nodes of other types are left unchanged without notice. The word is widened without its
    // sign: 0xFFFF is kept as 65535 for a SHT as well.
    if (ValueFamily(mType) == _TYPE_SHT)
        mValue = value;
}

void Variable::SetByte(_byte value)
{
    if (ValueFamily(mType) == _TYPE_TNY)
        mValue = value;
}

StringPtr Variable::GetString() const
{
    return mType == _TYPE_STR ? StringPtr(mText) : StringPtr();
}

void Variable::SetString(StringPtr text)
{
    if (mType != _TYPE_STR)
        return;
    // The old text is freed before the new one is copied, so text must not point into this node's
    // own mText.
    delete[] mText;
    mText = _null;
    const _dword length = text.Length();
    // Empty text is represented by a null mText, with no block allocated.
    if (length == 0)
        return;
    mText = new _char[length + 1];
    // Copies the terminating NUL along with the text, hence length + 1 units.
    Memory::MemCpy(mText, (const _char*) text, (length + 1) * sizeof(_char));
}

_bool Variable::SetValueText(_dword valueType, StringPtr text)
{
    // A DWD text fits a LNG node, but a SHT text does not. The test for _TYPE_NONE is needed
    // because a structure and an array would otherwise match each other as equal families.
    const _dword family = ValueFamily(valueType);
    if (family == _TYPE_NONE || family != ValueFamily(mType))
        return _false;
    switch (family)
    {
    case _TYPE_CHR:
        mValue = text[0];
        break;
    case _TYPE_TNY:
        // The cast keeps the low 8 bits: "-1" and "255" both store 0xFF, and "300" stores 44.
        mValue = (_byte) StringFormatter::StringToLong(text);
        break;
    case _TYPE_SHT:
        mValue = (_word) StringFormatter::StringToLong(text);
        break;
    case _TYPE_LNG:
        mValue = (_dword) StringFormatter::StringToLong(text);
        break;
    case _TYPE_FLT:
    {
        const float value = StringFormatter::StringToFloat(text);
        // Keeps the bit pattern of the float, not a converted integer: 1.0 is stored as
        // 0x3F800000.
        memcpy(&mValue, &value, sizeof(value));
        break;
    }
    // Only _TYPE_STR gets here, since the other families have their own case and _TYPE_NONE was
    // refused above.
    default:
        SetString(text);
        break;
    }
    return _true;
}

StringPtr Variable::GetTypeName(_dword type)
{
    if (type >= _TYPE_CHR && type <= _TYPE_STT)
        return _TYPE_NAMES[type - _TYPE_CHR];
    // An array type is _TYPE_ARRAY plus its element type, so both offsets come off to index the
    // table.
    if (IsArrayType(type))
        return _ARRAY_TYPE_NAMES[type - _TYPE_ARRAY - _TYPE_CHR];
    return StringPtr();
}

_dword Variable::ParseTypeName(StringPtr text)
{
    // Checks the plain and the array name of each type in one pass; "#LNG" gives _TYPE_LNG +
    // _TYPE_ARRAY.
    for (_dword type = _TYPE_CHR; type <= _TYPE_STT; type++)
    {
        if (text == _TYPE_NAMES[type - _TYPE_CHR])
            return type;
        if (text == _ARRAY_TYPE_NAMES[type - _TYPE_CHR])
            return type + _TYPE_ARRAY;
    }
    return _TYPE_NONE;
}

_bool Variable::IsArrayType(_dword type)
{
    // The lower bound is exclusive: _TYPE_ARRAY without an element type has no name and does not
    // count as an array type.
    return type > _TYPE_ARRAY + _TYPE_NONE && type <= _TYPE_ARRAY + _TYPE_STT;
}

}
