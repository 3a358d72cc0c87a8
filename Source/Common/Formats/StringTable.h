// Tessik::StringTable: user-visible texts by key, read from a file of lines
// "KEY = "text"". Keys and texts live in the table's own page pool; entries are
// kept sorted by key (exact code units) and found by binary search. One owner
// per table; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Memory/Allocater.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class TextReader;

class StringTable
{
public:
    // {key, text}: both point into the table's pool, or at the shared empty
    // text when empty; valid until the next Reset.
    struct Entry
    {
        const _char* mKey;
        const _char* mText;
    };

    // An empty table.
    StringTable();
    ~StringTable();

    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // Reads every line of the reader's text from its start: "key = text", the
    // text usually in double quotes. Comment lines ("//" or "--" first), lines
    // without "=" or without a value, and repeated keys are skipped, each but
    // the comments with a line to the trace and error outputs; the first text of
    // a key stays. Always 1.
    _bool Load(TextReader& reader);
    // Adds {key, text} unless the key exists; 1 when added, 0 for a duplicate.
    _bool Insert(StringPtr key, StringPtr text);
    // The entry of exactly that key, or null.
    const Entry* Find(StringPtr key) const;
    // Drops every entry and text; the pool keeps its pages for the next load.
    void Reset();
    _dword Number() const { return mEntries.Number(); }

private:
    class EntryOrder
    {
    public:
        typedef const _char* Lookup;

        static Lookup KeyOf(const Entry& entry) { return entry.mKey; }
        static int Compare(const Entry& entry, Lookup key) { return StringQuery::Compare(entry.mKey, key); }
    };

    void LoadLine(const String& line);
    const _char* Keep(StringPtr text);

    Allocater mPool;
    Array<Entry> mEntries;
};

}
