/*
 * Keeps the aliases as pairs sorted by lower-cased name. Add, Remove and Get each lower-case the
 * name before the binary search, since a key in any other case would miss its entry or break the
 * order. Expand walks the text and lets ReadReference look up each "<name>" through Get.
 */
#include "Source/Storage/Manager/AliasTable.h"
#include "Source/Common/Diagnostics/Trace.h"

namespace Tessik
{

void AliasTable::Clear()
{
    mAliases.Clear();
}

void AliasTable::Add(StringPtr name, StringPtr value)
{
    String key(name);
    key.Lowercase();
    Array<Alias>::Iterator found = mAliases.SearchAscending(key);
    if (found.Valid())
        found->mObject2 = value;
    else
        mAliases.InsertAscending(Alias(key, String(value)));
}

void AliasTable::Remove(StringPtr name)
{
    String key(name);
    key.Lowercase();
    Array<Alias>::Iterator found = mAliases.SearchAscending(key);
    if (found.Valid())
        mAliases.Remove(found.mIndex);
}

const _char* AliasTable::Get(StringPtr name) const
{
    String key(name);
    key.Lowercase();
    Array<Alias>::ConstIterator found = mAliases.SearchAscending(key);
    return found.Valid() ? (const _char*) found->mObject2 : StringQuery::EmptyText();
}

// Returns null when the text ends before ">", leaving value untouched. Characters beyond the
// buffer are counted but not stored, so length still shows that a name was too long.
const _char* AliasTable::ReadReference(const _char* text, const _char*& value) const
{
    _char name[_MAX_NAME_LENGTH];
    _dword length = 0;
    for (; text[length] != L'>'; length++)
    {
        if (text[length] == 0)
            return _null;
        if (length < _MAX_NAME_LENGTH - 1)
            name[length] = text[length];
    }
    name[length < _MAX_NAME_LENGTH - 1 ? length : _MAX_NAME_LENGTH - 1] = 0;
    // A name longer than an alias name can be is no alias.
    value = length < _MAX_NAME_LENGTH ? Get(name) : StringQuery::EmptyText();
    return text + length + 1;
}

// With root = "data", "$<root>\a.txt" becomes "data\a.txt"; a buffer of 8 characters gets
// "data\a." and the terminator. A value is copied as it stands: a "<name>" inside it is not
// expanded again.
const _char* AliasTable::Expand(StringPtr text, _char* buffer, _dword size) const
{
    const _char* input = text;
    if (input[0] != L'$' || mAliases.Number() == 0)
        return StringQuery::EmptyText();
    TESSIK_ASSERT( buffer != _null && size != 0 );
    if (buffer == _null || size == 0)
        return StringQuery::EmptyText();
    _dword written = 0;
    for (input++; *input != 0 && written + 1 < size;)
    {
        const _char* value = _null;
        const _char* next = *input == L'<' ? ReadReference(input + 1, value) : _null;
        // A "<" without a closing ">" is ordinary text and is copied like any other character.
        if (next == _null)
        {
            buffer[written++] = *input++;
            continue;
        }
        for (; *value != 0 && written + 1 < size; value++)
            buffer[written++] = *value;
        input = next;
    }
    buffer[written] = 0;
    return buffer;
}

}
