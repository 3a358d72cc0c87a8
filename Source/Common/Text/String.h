// Tessik::String, the engine's owning UTF-16 string, and Tessik::StringPtr, a
// non-owning pointer to a zero-terminated text.
//
// An empty string holds the shared constant empty text with capacity 0 and owns
// nothing. Buffers are allocated exactly (length + 1 characters, no slack);
// removing or trimming only moves characters and shortens the length.
// Case-insensitive operations map only the ASCII letters. As keys of the
// engine's containers (KeyTraits of Common/Key.h), texts pick their bucket by
// the case-insensitive string hash and compare by exact code units, so keys
// that differ only in case share a bucket but stay different keys; a null text
// counts as the empty text.
#pragma once

#include "Common/Key.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

// Text queries shared by String and StringPtr, on zero-terminated texts.
class StringQuery
{
public:
    // The one shared empty text; never written, never freed.
    static const _char* EmptyText();

    static _dword Length(const _char* text);
    // The length of text, reading at most limit units: limit when none of
    // them is the terminator (-1: no limit). Nothing past them is read.
    static _dword LengthWithin(const _char* text, _dword limit);
    static _bool Equals(const _char* a, const _char* b);
    static _bool EqualsNoCase(const _char* a, const _char* b);
    // Code-unit order: negative, zero or positive.
    static int Compare(const _char* a, const _char* b);
    static _dword IndexOfChar(const _char* text, _char character);
    static _dword LastIndexOfChar(const _char* text, _char character);
    static _dword IndexOfText(const _char* text, const _char* search);
    static _dword LastIndexOfText(const _char* text, const _char* search);
    static _dword IndexOfTextNoCase(const _char* text, const _char* search);
    static _bool IsBlank(const _char* text);
    static _bool Match(const _char* text, const _char* pattern);
    // The case-insensitive 32-bit string hash that picks the bucket of every
    // string-keyed table; 0 for a null text.
    static _dword HashCode(const _char* text);
    static _char ToLower(_char character);
    static _char ToUpper(_char character);
};

// The query operations that String and StringPtr share, on the text that the
// derived type exposes through Text() and TextLength().
template <typename Derived>
class StringQueries
{
public:
    _dword SizeOfBytes() const { return (Self().TextLength() + 1) * 2; }
    _bool EqualsNoCase(const _char* text) const { return StringQuery::EqualsNoCase(Self().Text(), text); }
    _dword IndexOf(_char character) const { return StringQuery::IndexOfChar(Self().Text(), character); }
    _dword LastIndexOf(_char character) const { return StringQuery::LastIndexOfChar(Self().Text(), character); }
    _dword IndexOf(const _char* text) const { return StringQuery::IndexOfText(Self().Text(), text); }
    _dword LastIndexOf(const _char* text) const { return StringQuery::LastIndexOfText(Self().Text(), text); }
    _dword IndexOfNoCase(const _char* text) const { return StringQuery::IndexOfTextNoCase(Self().Text(), text); }
    _bool IsBlank() const { return StringQuery::IsBlank(Self().Text()); }
    _bool Match(const _char* pattern) const { return StringQuery::Match(Self().Text(), pattern); }
    _dword HashCode() const { return StringQuery::HashCode(Self().Text()); }
    // Wide-character scanf of the text (Windows meaning: %s is wide); returns the
    // number of fields converted.
    int Scan(const _char* format, ...) const;

    bool operator==(const _char* text) const { return StringQuery::Equals(Self().Text(), text); }
    bool operator!=(const _char* text) const { return !StringQuery::Equals(Self().Text(), text); }
    bool operator<(const _char* text) const { return StringQuery::Compare(Self().Text(), text) < 0; }
    bool operator>(const _char* text) const { return StringQuery::Compare(Self().Text(), text) > 0; }

private:
    const Derived& Self() const { return *static_cast<const Derived*>(this); }
};

class String;

class StringPtr : public StringQueries<StringPtr>
{
public:
    StringPtr() : mText(StringQuery::EmptyText()) {}
    StringPtr(const _char* text) : mText(text != _null ? text : StringQuery::EmptyText()) {}
    StringPtr(const String& text);

    operator const _char*() const { return mText; }
    _dword Length() const { return StringQuery::Length(mText); }

    const _char* Text() const { return mText; }
    _dword TextLength() const { return Length(); }

private:
    const _char* mText;
};

class String : public StringQueries<String>
{
public:
    String();
    String(const _char* text);
    // The first number characters of text (fewer when its terminator comes
    // first); nothing beyond them is read, so text need not be terminated.
    // -1 takes the text up to its terminator.
    String(const _char* text, _dword number);
    String(const String& other);
    ~String();

    String& operator=(const _char* text);
    String& operator=(const String& other);
    // Assigns the first number characters (-1 = all), reading nothing beyond
    // them, as the constructor of the same arguments.
    void Copy(const _char* text, _dword number);

    String& operator+=(const _char* text);
    String operator+(const _char* text) const;

    // printf-style assignment through a 4096-character buffer (output is cut to
    // 4095 characters). Asserts "format != _null".
    void Format(const _char* format, ...);

    void Lowercase();
    void Prepend(_char character);
    void Prepend(const _char* text);
    // Removes number characters at index; a range past the end is reported and
    // clamped to the text.
    void Remove(_dword index, _dword number);
    void TrimLeft(_char character);
    void TrimRight(_char character);
    void TrimLeft(const _char* set);
    void TrimRight(const _char* set);
    // The number characters at index; "" when index is past the end, the rest of
    // the text when the range runs past it.
    String SubString(_dword index, _dword number) const;

    // The text; characters are read by index through it, without a bound check.
    operator const _char*() const { return mBuffer; }
    _dword Length() const { return mLength; }
    _dword Capacity() const { return mCapacity; }

    const _char* Text() const { return mBuffer; }
    _dword TextLength() const { return mLength; }

private:
    void Assign(const _char* text, _dword length);
    void Insert(const _char* text, _dword length);
    void Release();
    void Reserve(_dword capacity);
    void Cut(_dword index, _dword number);
    void Swap(String& other);

    _char* mBuffer;
    _dword mLength;
    _dword mCapacity;
};

inline StringPtr::StringPtr(const String& text) : mText(text.Text())
{
}

static_assert(sizeof(String) == 12, "String is {buffer, length, capacity}");

// The key rules of String, StringPtr and const _char* keys.
class TextKey
{
public:
    typedef const _char* Lookup;

    static _dword Code(Lookup key) { return StringQuery::HashCode(key != _null ? key : StringQuery::EmptyText()); }
    static int Compare(Lookup a, Lookup b) { return StringQuery::Compare(a, b); }
};

template <>
class KeyTraits<String> : public TextKey
{
};

template <>
class KeyTraits<StringPtr> : public TextKey
{
};

template <>
class KeyTraits<const _char*> : public TextKey
{
};

}
