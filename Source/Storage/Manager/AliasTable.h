// Tessik::AliasTable: named pieces of resource names. A name that begins with
// "$" is expanded by replacing every "<alias>" with the alias's value. Names
// are kept lower-cased and sorted; values as given. Not thread-safe: the
// resource manager's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class AliasTable
{
public:
    enum
    {
        // Characters of an alias name, terminator included.
        _MAX_NAME_LENGTH = 1024,
    };

    void Clear();
    // Sets the value of the lower-cased name, inserting it at its sorted place.
    void Add(StringPtr name, StringPtr value);
    void Remove(StringPtr name);
    // The value of name, or the empty text.
    const _char* Get(StringPtr name) const;
    _dword Number() const { return mAliases.Number(); }

    // When text begins with "$" and an alias exists, writes the expansion into
    // buffer of size characters (at most size - 1 of them and a terminator:
    // "$" dropped, each "<name>" replaced by its value, the empty text for an
    // unknown name) and returns the buffer; otherwise returns the empty text
    // and leaves the buffer alone. Asserts "buffer != _null && size != 0".
    const _char* Expand(StringPtr text, _char* buffer, _dword size) const;

private:
    typedef Pair<String, String> Alias; // {name, value}

    // Reads the alias name after "<" at text into a value; returns the
    // position after ">" or null when the name has no ">".
    const _char* ReadReference(const _char* text, const _char*& value) const;

    Array<Alias> mAliases;
};

}
