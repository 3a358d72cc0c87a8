/*
 * Fills a sorted table of keys and texts from lines of text. Load rewinds the reader and passes
 * each line to LoadLine, which splits it at the first "=", trims both halves and hands them to
 * Insert. Insert copies both into the pool and stores an entry of two pointers at its sorted
 * place, so that Find can use a binary search. The entries depend on the pool, so they are dropped
 * before it is reset.
 */
#include "Source/Common/Formats/StringTable.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/TextReader.h"

#include <string.h>

namespace Tessik
{

namespace
{

const _char* const _BLANKS = L" \t";

// A bad line goes to the trace output and to the error output.
void Report(const String& text)
{
    // The line travels as an argument of %s, so a percent sign in it is printed and not read as a
    // format.
    Trace::Print(L"%s", text.Text());
    Trace::PrintError(L"%s", text.Text());
}

_bool IsComment(const String& line)
{
    return StringQuery::IndexOfText(line, L"//") == 0 || StringQuery::IndexOfText(line, L"--") == 0;
}

// The text after "=": blanks trimmed, then the quotes at its very start and end.
String ValueOf(const String& line, _dword equals)
{
    String value = line.SubString(equals + 1, line.Length() - equals - 1);
    // Blanks go first so that the quotes stand at the ends; for KEY = " hi " the blanks inside the
    // quotes stay.
    value.TrimLeft(_BLANKS);
    value.TrimRight(_BLANKS);
    value.TrimLeft(L'"');
    value.TrimRight(L'"');
    return value;
}

}

StringTable::StringTable() : mEntries(20, 10)
{
}

StringTable::~StringTable()
{
    mEntries.RemoveAll();
    mPool.Reset();
    mEntries.Clear();
}

_bool StringTable::Load(TextReader& reader)
{
    reader.Rewind();
    String line;
    while (reader.ReadLine(line))
        LoadLine(line);
    return _true;
}

void StringTable::LoadLine(const String& line)
{
    if (IsComment(line))
        return;
    String report;
    const _dword equals = line.IndexOf(L'=');
    if (equals == (_dword) -1)
    {
        report.Format(L"[StringTable] Invalid line(%s)\r\n", line.Text());
        Report(report);
        return;
    }
    String key = line.SubString(0, equals);
    key.TrimLeft(_BLANKS);
    key.TrimRight(_BLANKS);
    // A "=" as the last character is refused; KEY = "" passes and stores the empty text.
    if (equals + 1 == line.Length())
    {
        report.Format(L"[StringTable] Invalid value in line(%s)\r\n", line.Text());
        Report(report);
        return;
    }
    if (!Insert(key, ValueOf(line, equals)))
    {
        report.Format(L"[StringTable] Redundancy key(%s) in line(%s)\r\n", key.Text(), line.Text());
        Report(report);
    }
}

_bool StringTable::Insert(StringPtr key, StringPtr text)
{
    // Searched before copying, so that a repeated key takes no pool memory.
    if (Find(key) != _null)
        return _false;
    Entry entry;
    entry.mKey = Keep(key);
    entry.mText = Keep(text);
    if (entry.mKey == _null || entry.mText == _null)
        return _false;
    mEntries.InsertAscending<EntryOrder>(entry);
    return _true;
}

// A copy of text in the pool; the shared empty text for an empty one, null
// when the pool is out of memory.
const _char* StringTable::Keep(StringPtr text)
{
    const _dword length = StringQuery::Length(text);
    if (length == 0)
        return StringQuery::EmptyText();
    _char* copy = static_cast<_char*>(mPool.Allocate((length + 1) * sizeof(_char)));
    if (copy != _null)
        ::memcpy(copy, text.Text(), (length + 1) * sizeof(_char));
    return copy;
}

const StringTable::Entry* StringTable::Find(StringPtr key) const
{
    Array<Entry>::ConstIterator found = mEntries.SearchAscending<EntryOrder>(key);
    return found.Valid() ? &*found : _null;
}

void StringTable::Reset()
{
    mEntries.RemoveAll();
    mPool.Reset();
}

}
