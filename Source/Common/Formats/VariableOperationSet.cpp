// Building operation sets: the RED, DEF and APD blocks, updates, and the
// operations that rebuild a tree.
#include "Source/Common/Formats/VariableOperationSet.h"

#include "Source/Common/Formats/Variable.h"
#include "Source/Common/Text/StringFormatter.h"

#include <stdarg.h>
#include <string.h>

namespace Tessik
{

namespace
{

// Indexed by code - 1, like mCounts, so the order must follow the codes.
const _char* const _OPERATION_NAMES[] = { L"RED", L"DEF", L"APD", L"DEL", L"UPD", L"QUE" };

_bool StartsWith(StringPtr text, StringPtr prefix)
{
    const _dword length = prefix.Length();
    return text.Length() >= length && String((const _char*) text, length) == prefix;
}

}

VariableOperationSet::VariableOperationSet() : mOperations(20, 10)
{
    Clear();
}

void VariableOperationSet::Clear()
{
    mUSD[0] = mUSD[1] = 0;
    mUSDEX[0] = mUSDEX[1] = 0;
    // The counts give the block borders in mOperations, so both are emptied together.
    for (_dword i = 0; i < 6; i++)
        mCounts[i] = 0;
    mOperations.Clear();
}

void VariableOperationSet::AddRED(StringPtr name, _dword type)
{
    AddToBlock(_OPERATION_RED, name, Variable::GetTypeName(type), 0);
}

void VariableOperationSet::AddDEF(StringPtr name, _dword type)
{
    // The DEF block starts after the RED block: with one RED and two DEFs, a new one goes in at
    // index 3.
    AddToBlock(_OPERATION_DEF, name, Variable::GetTypeName(type), mCounts[_OPERATION_RED - 1]);
}

void VariableOperationSet::AddAPD(StringPtr name, _dword count)
{
    _char value[16];
    StringFormatter::FormatBuffer(value, 16, L"%d", count);
    const _dword blockStart = mCounts[_OPERATION_RED - 1] + mCounts[_OPERATION_DEF - 1];
    const _dword existing = FindInBlock(name, blockStart, mCounts[_OPERATION_APD - 1]);
    if (existing != (_dword) -1)
    {
        // A repeated name gets the new count in place of the old; the two are not added.
        ValueOf(mOperations[existing]) = value;
        return;
    }
    mOperations.Insert(Operation(_OPERATION_APD, String(name), String(value)), APDInsertionIndex(name));
    CountOperation(_OPERATION_APD);
}

// The end of the APD block, or the place of the last APD whose name is a prefix
// of name, so that an array inside a template is filled before its owner.
_dword VariableOperationSet::APDInsertionIndex(StringPtr name) const
{
    const _dword blockStart = mCounts[_OPERATION_RED - 1] + mCounts[_OPERATION_DEF - 1];
    const _dword blockEnd = blockStart + mCounts[_OPERATION_APD - 1];
    // Applying an APD clones the template, so list.items must have its elements before list is
    // extended. With list already in the block, list.items is put at its index and pushes it back
    // by one.
    for (_dword index = blockEnd; index > blockStart; index--)
        if (StartsWith(name, NameOf(mOperations[index - 1]).Text()))
            return index - 1;
    return blockEnd;
}

void VariableOperationSet::AddUpdate(StringPtr name, StringPtr value)
{
    const _dword definitions = mCounts[_OPERATION_DEF - 1];
    // With one RED and two DEFs this is index 2. Without either it wraps below 0, which is why
    // definitions is tested before the index is used.
    const _dword lastDefinition = mCounts[_OPERATION_RED - 1] + definitions - 1;
    if (definitions > 0 && NameOf(mOperations[lastDefinition]) == name)
    {
        // The value joins the definition just made: DEF a DWD becomes DEF a DWD:5, which ApplyDEF
        // splits again, and no UPD is needed.
        ValueOf(mOperations[lastDefinition]) = value;
        return;
    }
    // Updates go to the end, behind the APDs that create the elements they name. They are not
    // merged, so the later of two for one name wins.
    mOperations.Append(Operation(_OPERATION_UPD, String(name), String(value)));
    CountOperation(_OPERATION_UPD);
}

void VariableOperationSet::UpdateCHR(StringPtr name, _char value) { AddFormattedUpdate(name, L"CHR:%c", value); }
void VariableOperationSet::UpdateTNY(StringPtr name, signed char value) { AddFormattedUpdate(name, L"TNY:%d", value); }
void VariableOperationSet::UpdateSHT(StringPtr name, short value) { AddFormattedUpdate(name, L"SHT:%d", value); }
void VariableOperationSet::UpdateLNG(StringPtr name, int value) { AddFormattedUpdate(name, L"LNG:%d", value); }
void VariableOperationSet::UpdateBYT(StringPtr name, _byte value) { AddFormattedUpdate(name, L"BYT:%d", value); }
void VariableOperationSet::UpdateWOD(StringPtr name, _word value) { AddFormattedUpdate(name, L"WOD:%d", value); }
void VariableOperationSet::UpdateDWD(StringPtr name, _dword value) { AddFormattedUpdate(name, L"DWD:%d", value); }
// Two decimals are kept: 3.14159 is written as FLT:3.14.
void VariableOperationSet::UpdateFLT(StringPtr name, float value) { AddFormattedUpdate(name, L"FLT:%4.2f", (double) value); }

void VariableOperationSet::UpdateSTR(StringPtr name, StringPtr value)
{
    // Concatenated rather than formatted, so that no text length cuts the value.
    String text(L"STR:");
    text += value;
    AddUpdate(name, text.Text());
}

// Writes the shape before the values. For an array list of two structures with a member x, the
// caller has defined list; the template gives DEF list.x, then come APD list 2 and, for a 5 in the
// first element, UPD list[0].x DWD:5. With nested set, as inside an element, the shape is taken as
// known from the template and only values are written.
void VariableOperationSet::AddVariable(StringPtr prefix, StringPtr filter, const Variable& node, _bool nested)
{
    if (node.GetType() == Variable::_TYPE_STT)
        AddMembers(prefix, filter, node, nested);
    else if (node.GetTemplate() != _null)
        AddMembers(prefix, filter, *node.GetTemplate(), nested);

    if (node.IsArray())
        AddElementValues(prefix, node, nested);
    else if (node.GetType() != Variable::_TYPE_STT)
        AddValue(prefix, node);
}

void VariableOperationSet::AddMembers(StringPtr prefix, StringPtr filter, const Variable& structure, _bool nested)
{
    for (_dword i = 0; i < structure.GetChildNumber(); i++)
    {
        const Variable& member = structure.GetChild(i);
        // The filter picks among the direct members; the call below passes an empty one, so a
        // chosen member is written with what lies beneath it.
        if (filter.Length() > 0 && member.GetName() != filter)
            continue;
        String fullName(prefix);
        if (fullName.Length() > 0)
            fullName += L".";
        fullName += member.GetName();
        // Must come directly before AddVariable, so that a new member is the last definition when
        // AddUpdate looks for one to carry its value.
        if (!nested)
            AddDEF(fullName.Text(), member.GetType());
        AddVariable(fullName.Text(), StringPtr(), member, nested);
    }
}

void VariableOperationSet::AddElementValues(StringPtr prefix, const Variable& array, _bool nested)
{
    if (!nested && array.GetChildNumber() > 0)
        AddAPD(prefix, array.GetChildNumber());
    for (_dword i = 0; i < array.GetChildNumber(); i++)
    {
        const Variable& element = array.GetChild(i);
        String elementName(prefix);
        // The element's name brings its own brackets, so no dot is added: list and [0] give
        // list[0].
        elementName += element.GetName();
        AddVariable(elementName.Text(), StringPtr(), element, _true);
    }
}

// The typed update of a plain value, taken in the node's width; zero values and
// the empty text need no line.
void VariableOperationSet::AddValue(StringPtr name, const Variable& node)
{
    const _dword bits = node.GetValue();
    if (node.GetType() == Variable::_TYPE_STR)
    {
        if (node.GetString().Length() > 0)
            UpdateSTR(name, node.GetString());
        return;
    }
    if (bits == 0)
        return;
    switch (node.GetType())
    {
    case Variable::_TYPE_CHR: UpdateCHR(name, (_char) bits); break;
    // The stored bits are zero-extended, so the cast restores the sign: 0xFE becomes -2 and not
    // 254.
    case Variable::_TYPE_TNY: UpdateTNY(name, (signed char) bits); break;
    case Variable::_TYPE_SHT: UpdateSHT(name, (short) bits); break;
    case Variable::_TYPE_LNG: UpdateLNG(name, (int) bits); break;
    case Variable::_TYPE_BYT: UpdateBYT(name, (_byte) bits); break;
    case Variable::_TYPE_WOD: UpdateWOD(name, (_word) bits); break;
    case Variable::_TYPE_DWD: UpdateDWD(name, bits); break;
    case Variable::_TYPE_FLT:
    {
        float value;
        // Copies the bit pattern: 0x3F800000 is 1.0, whereas converting the number would give
        // 1065353216.
        memcpy(&value, &bits, sizeof(value));
        UpdateFLT(name, value);
        break;
    }
    default: break;
    }
}

void VariableOperationSet::AddFormattedUpdate(StringPtr name, const _char* format, ...)
{
    // Room for the longest case: a negative float near the upper limit takes FLT:, a sign, 39
    // digits, the point and two decimals, 47 characters.
    _char value[64];
    va_list arguments;
    va_start(arguments, format);
    StringFormatter::FormatBufferV(value, 64, format, arguments);
    va_end(arguments);
    AddUpdate(name, value);
}

// Index of the operation named name among number operations from start, or -1.
_dword VariableOperationSet::FindInBlock(StringPtr name, _dword start, _dword number) const
{
    for (_dword index = start; index < start + number; index++)
        if (NameOf(mOperations[index]) == name)
            return index;
    return (_dword) -1;
}

void VariableOperationSet::AddToBlock(_dword code, StringPtr name, StringPtr value, _dword blockStart)
{
    const _dword number = mCounts[code - 1];
    const _dword existing = FindInBlock(name, blockStart, number);
    if (existing != (_dword) -1)
    {
        // The place in the block stays. For a DEF this also drops a value that AddUpdate had
        // joined to it.
        ValueOf(mOperations[existing]) = value;
        return;
    }
    // number is the count before the insertion; CountOperation must follow, since later blocks
    // find their start from it. With one RED, two DEFs and an APD at 3, a new DEF takes 3 and the
    // APD block then starts at 4.
    mOperations.Insert(Operation(code, String(name), String(value)), blockStart + number);
    CountOperation(code);
}

void VariableOperationSet::CountOperation(_dword code)
{
    // Other codes have no slot in mCounts.
    if (code >= _OPERATION_RED && code <= _OPERATION_QUE)
        mCounts[code - 1]++;
}

_dword VariableOperationSet::GetOperationCount(_dword code) const
{
    return code >= _OPERATION_RED && code <= _OPERATION_QUE ? mCounts[code - 1] : 0;
}

void VariableOperationSet::GetUSD(_dword& first, _dword& second) const
{
    first = mUSD[0];
    second = mUSD[1];
}

void VariableOperationSet::GetUSDEX(_dword& first, _dword& second) const
{
    first = mUSDEX[0];
    second = mUSDEX[1];
}

StringPtr VariableOperationSet::GetOperationName(_dword code)
{
    return code >= _OPERATION_RED && code <= _OPERATION_QUE ? StringPtr(_OPERATION_NAMES[code - 1]) : StringPtr();
}

_dword VariableOperationSet::ParseOperationName(StringPtr name)
{
    for (_dword code = _OPERATION_RED; code <= _OPERATION_QUE; code++)
        if (name == _OPERATION_NAMES[code - 1])
            return code;
    return _OPERATION_NONE;
}

}
