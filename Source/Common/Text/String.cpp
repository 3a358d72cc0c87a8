#include "Source/Common/Text/String.h"
#include "Common/Assert.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include <stdarg.h>
#include <wchar.h>

// msvcrt's scanner, in which %s reads a wide text.
extern "C" int __cdecl __ms_vswscanf(const wchar_t* source, const wchar_t* format, va_list arguments);

namespace Tessik
{

namespace
{

const _dword _ALL = (_dword) -1;

// Characters inside one buffer may overlap when they move.
void MoveCharacters(_char* destination, const _char* source, _dword number)
{
    __builtin_memmove(destination, source, number * sizeof(_char));
}

_bool InSet(const _char* set, _char character)
{
    return set != _null && StringQuery::IndexOfChar(set, character) != _ALL;
}

}

template <typename Derived>
int StringQueries<Derived>::Scan(const _char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    const int fields = __ms_vswscanf(Self().Text(), format, arguments);
    va_end(arguments);
    return fields;
}

template class StringQueries<String>;
template class StringQueries<StringPtr>;

String::String() : mBuffer(const_cast<_char*>(StringQuery::EmptyText())), mLength(0), mCapacity(0)
{
}

String::String(const _char* text) : String()
{
    Assign(text, StringQuery::Length(text));
}

String::String(const _char* text, _dword number) : String()
{
    Assign(text, StringQuery::LengthWithin(text, number));
}

String::String(const String& other) : String()
{
    Assign(other.mBuffer, other.mLength);
}

String::~String()
{
    Release();
}

String& String::operator=(const _char* text)
{
    if (text != mBuffer)
        Assign(text, StringQuery::Length(text));
    return *this;
}

String& String::operator=(const String& other)
{
    if (&other != this)
        Assign(other.mBuffer, other.mLength);
    return *this;
}

void String::Copy(const _char* text, _dword number)
{
    Assign(text, StringQuery::LengthWithin(text, number));
}

String& String::operator+=(const _char* text)
{
    const _dword added = StringQuery::Length(text);
    if (added == 0)
        return *this;
    const _dword length = mLength;
    Reserve(length + added + 1);
    Memory::MemCpy(mBuffer + length, text, added * sizeof(_char));
    mLength = length + added;
    mBuffer[mLength] = 0;
    return *this;
}

String String::operator+(const _char* text) const
{
    String result(*this);
    result += text;
    return result;
}

void String::Format(const _char* format, ...)
{
    TESSIK_ASSERT( format != _null );
    _char buffer[StringFormatter::_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    StringFormatter::FormatBufferV(buffer, StringFormatter::_FORMAT_BUFFER_SIZE, format, arguments);
    va_end(arguments);
    *this = buffer;
}

void String::Lowercase()
{
    for (_dword i = 0; i < mLength; i++)
        mBuffer[i] = StringQuery::ToLower(mBuffer[i]);
}

void String::Prepend(_char character)
{
    const _char text[2] = { character, 0 };
    Insert(text, character != 0 ? 1 : 0);
}

void String::Prepend(const _char* text)
{
    Insert(text, StringQuery::Length(text));
}

void String::Remove(_dword index, _dword number)
{
    TESSIK_ASSERT( index <= mLength && number <= mLength - index );
    if (index >= mLength)
        return;
    Cut(index, number > mLength - index ? mLength - index : number);
}

void String::TrimLeft(_char character)
{
    const _char set[2] = { character, 0 };
    TrimLeft(set);
}

void String::TrimRight(_char character)
{
    const _char set[2] = { character, 0 };
    TrimRight(set);
}

void String::TrimLeft(const _char* set)
{
    _dword count = 0;
    while (count < mLength && InSet(set, mBuffer[count]))
        count++;
    Cut(0, count);
}

void String::TrimRight(const _char* set)
{
    _dword length = mLength;
    while (length > 0 && InSet(set, mBuffer[length - 1]))
        length--;
    Cut(length, mLength - length);
}

String String::SubString(_dword index, _dword number) const
{
    if (index >= mLength)
        return String();
    const _dword rest = mLength - index;
    return String(mBuffer + index, number > rest ? rest : number);
}

void String::Assign(const _char* text, _dword length)
{
    if (length == 0)
    {
        Release();
        return;
    }
    if (mCapacity < length + 1)
    {
        Release();
        mBuffer = static_cast<_char*>(Memory::Allocate((length + 1) * sizeof(_char)));
        mCapacity = length + 1;
    }
    MoveCharacters(mBuffer, text, length);
    mLength = length;
    mBuffer[mLength] = 0;
}

// Inserts length characters of text at the front.
void String::Insert(const _char* text, _dword length)
{
    if (length == 0)
        return;
    if (mCapacity < mLength + length + 1)
    {
        String joined;
        joined.Reserve(mLength + length + 1);
        Memory::MemCpy(joined.mBuffer, text, length * sizeof(_char));
        Memory::MemCpy(joined.mBuffer + length, mBuffer, mLength * sizeof(_char));
        joined.mLength = mLength + length;
        joined.mBuffer[joined.mLength] = 0;
        Swap(joined);
        return;
    }
    MoveCharacters(mBuffer + length, mBuffer, mLength + 1);
    MoveCharacters(mBuffer, text, length);
    mLength += length;
}

void String::Release()
{
    if (mCapacity != 0)
        Memory::Free(mBuffer);
    mBuffer = const_cast<_char*>(StringQuery::EmptyText());
    mLength = 0;
    mCapacity = 0;
}

// Makes room for capacity characters, keeping the text.
void String::Reserve(_dword capacity)
{
    if (mCapacity >= capacity)
        return;
    _char* buffer = static_cast<_char*>(Memory::Allocate(capacity * sizeof(_char)));
    Memory::MemCpy(buffer, mBuffer, (mLength + 1) * sizeof(_char));
    if (mCapacity != 0)
        Memory::Free(mBuffer);
    mBuffer = buffer;
    mCapacity = capacity;
}

// Removes number characters at index (both within the text); keeps the buffer.
void String::Cut(_dword index, _dword number)
{
    if (number == 0)
        return;
    MoveCharacters(mBuffer + index, mBuffer + index + number, mLength - index - number + 1);
    mLength -= number;
}

void String::Swap(String& other)
{
    _char* buffer = mBuffer;
    const _dword length = mLength, capacity = mCapacity;
    mBuffer = other.mBuffer;
    mLength = other.mLength;
    mCapacity = other.mCapacity;
    other.mBuffer = buffer;
    other.mLength = length;
    other.mCapacity = capacity;
}

}
