/*
 * Scans zero-terminated wide texts in place, without allocating or changing them. Lengths are
 * found by walking to the terminator, and searches report a missing match as the largest _dword,
 * so index 0 stays a valid result. A null text is accepted throughout and mostly behaves like an
 * empty one. Case folding covers only A to Z, and the case-blind comparison, search and hash all
 * rest on it.
 */
#include "Source/Common/Text/String.h"

namespace Tessik
{

namespace
{

const _char sEmptyText[1] = { 0 };
const _dword _NOT_FOUND = (_dword) -1;

// Has no terminator test of its own: callers make sure that length units remain in text from this
// position.
_bool StartsWithAt(const _char* text, const _char* search, _dword length, _bool ignoreCase)
{
    for (_dword i = 0; i < length; i++)
    {
        _char a = text[i], b = search[i];
        if (ignoreCase)
        {
            a = StringQuery::ToLower(a);
            b = StringQuery::ToLower(b);
        }
        if (a != b)
            return _false;
    }
    return _true;
}

// An empty or null search matches at index 0 of any text that is not null, even an empty one.
_dword FindText(const _char* text, const _char* search, _bool ignoreCase)
{
    if (text == _null)
        return _NOT_FOUND;
    const _dword textLength = StringQuery::Length(text), searchLength = StringQuery::Length(search);
    if (searchLength > textLength)
        return _NOT_FOUND;
    for (_dword i = 0; i + searchLength <= textLength; i++)
        if (StartsWithAt(text + i, search, searchLength, ignoreCase))
            return i;
    return _NOT_FOUND;
}

}

// The text is static: it stays valid for the whole run and must not be freed.
const _char* StringQuery::EmptyText()
{
    return sEmptyText;
}

_char StringQuery::ToLower(_char character)
{
    return (character >= L'A' && character <= L'Z') ? (_char) (character + (L'a' - L'A')) : character;
}

_char StringQuery::ToUpper(_char character)
{
    return (character >= L'a' && character <= L'z') ? (_char) (character - (L'a' - L'A')) : character;
}

_dword StringQuery::Length(const _char* text)
{
    if (text == _null)
        return 0;
    _dword length = 0;
    while (text[length] != 0)
        length++;
    return length;
}

_dword StringQuery::LengthWithin(const _char* text, _dword limit)
{
    if (text == _null)
        return 0;
    _dword length = 0;
    // The limit is tested before the unit is read, so text[limit] is never touched. CopyString
    // relies on this for sources without a terminator.
    while (length < limit && text[length] != 0)
        length++;
    return length;
}

int StringQuery::Compare(const _char* a, const _char* b)
{
    if (a == _null)
        a = sEmptyText;
    if (b == _null)
        b = sEmptyText;
    // Testing only a for the end is enough: if b ends first, its 0 differs from *a and stops the
    // loop.
    for (; *a != 0 && *a == *b; a++, b++)
        ;
    // The order is that of the unsigned UTF-16 units, not of a language. "ab" against "abc" gives
    // 0 - 99, so the shorter text sorts first.
    return (int) (_word) *a - (int) (_word) *b;
}

_bool StringQuery::Equals(const _char* a, const _char* b)
{
    return Compare(a, b) == 0;
}

_bool StringQuery::EqualsNoCase(const _char* a, const _char* b)
{
    if (a == _null)
        a = sEmptyText;
    if (b == _null)
        b = sEmptyText;
    for (; *a != 0 && ToLower(*a) == ToLower(*b); a++, b++)
        ;
    return ToLower(*a) == ToLower(*b);
}

_dword StringQuery::IndexOfChar(const _char* text, _char character)
{
    if (text == _null)
        return _NOT_FOUND;
    for (_dword i = 0; text[i] != 0; i++)
        if (text[i] == character)
            return i;
    return _NOT_FOUND;
}

_dword StringQuery::LastIndexOfChar(const _char* text, _char character)
{
    _dword found = _NOT_FOUND;
    if (text == _null)
        return found;
    for (_dword i = 0; text[i] != 0; i++)
        if (text[i] == character)
            found = i;
    return found;
}

_dword StringQuery::IndexOfText(const _char* text, const _char* search)
{
    return FindText(text, search, _false);
}

_dword StringQuery::IndexOfTextNoCase(const _char* text, const _char* search)
{
    return FindText(text, search, _true);
}

_dword StringQuery::LastIndexOfText(const _char* text, const _char* search)
{
    if (text == _null)
        return _NOT_FOUND;
    const _dword textLength = Length(text), searchLength = Length(search);
    if (searchLength > textLength)
        return _NOT_FOUND;
    // The lengths were compared above because this unsigned subtraction would wrap for a longer
    // search. Finding "ab" in "abcab" starts i at 4 and tries index 3 first; testing before the
    // decrement lets index 0 be tried too. An empty search returns the text's length.
    for (_dword i = textLength - searchLength + 1; i-- > 0;)
        if (StartsWithAt(text + i, search, searchLength, _false))
            return i;
    return _NOT_FOUND;
}

_bool StringQuery::IsBlank(const _char* text)
{
    if (text == _null)
        return _true;
    for (; *text != 0; text++)
        if (*text != 9 && *text != 10 && *text != 13 && *text != 32)
            return _false;
    return _true;
}

// Wildcard match without backtracking: "*" consumes text up to and including the
// first occurrence of the pattern character that follows it.
_bool StringQuery::Match(const _char* text, const _char* pattern)
{
    if (text == _null)
        text = sEmptyText;
    if (pattern == _null)
        pattern = sEmptyText;
    while (*text != 0 && *pattern != 0)
    {
        if (*pattern == L'*')
        {
            if (pattern[1] == 0)
                return _true;
            // The star stays current while text advances, until the character after it turns up;
            // then both are passed. "abc.txt" against "*.txt" skips "abc", meets the dot and
            // compares "txt" unit by unit. "a.b.txt" fails, as the star stops at the first dot.
            if (*text == pattern[1])
                pattern += 2;
            text++;
            continue;
        }
        if (*pattern != L'?' && *pattern != *text)
            return _false;
        pattern++;
        text++;
    }
    // Stars left over when the text ends match nothing, so "abc" fits "abc*".
    while (*pattern == L'*')
        pattern++;
    return *text == 0 && *pattern == 0;
}

_dword StringQuery::HashCode(const _char* text)
{
    if (text == _null)
        return 0;
    _dword r = 0x7FED7FED, h = 0xEEEEEEEE;
    for (; *text != 0; text++)
    {
        // Folding to upper case gives texts that EqualsNoCase finds equal the same hash, as long
        // as neither is null: null gives 0, an empty text the start value of r.
        const _dword u = ToUpper(*text);
        r = u ^ (h + r);
        // Uses the r just updated above, so swapping the two lines would change every hash of a
        // non-empty text. The sums wrap at 32 bits.
        h = u + 33 * h + r + 3;
    }
    return r;
}

}
