// Reading and writing the fields of lobby service messages, as every service
// client does: values at any offset (which need not be aligned), the service
// header of a request, the fixed part and the counted length of an answer,
// and UTF-16 texts in fields of a character count or of a byte count, copied
// into strings of our own.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/Service/ServiceHeader.h"

namespace QLClientHelper1
{

// The value of type T at data + offset (which need not be aligned).
template <typename T>
T ReadAt(const _byte* data, _dword offset)
{
    T value;
    Tessik::Memory::MemCpy(&value, data + offset, sizeof(value));
    return value;
}

// Writes value at buffer + offset (which need not be aligned).
template <typename T>
void WriteAt(_byte* buffer, _dword offset, T value)
{
    Tessik::Memory::MemCpy(buffer + offset, &value, sizeof(value));
}

// Zero-fills count bytes at buffer (of any count).
inline void ZeroFill(_byte* buffer, _dword count)
{
    for (_dword i = 0; i < count; i++)
        buffer[i] = 0;
}

// The service header of a request.
inline void FillHeader(ServiceHeader& header, _byte op, _byte version, _dword context)
{
    header.m_Operation = op;
    header.m_Version = version;
    header.m_Zero = 0;
    header.m_Context = context;
}

// The service header of a request at buffer.
inline void WriteHeader(_byte* buffer, _byte op, _byte version, _dword context)
{
    buffer[0] = op;
    buffer[1] = version;
    WriteAt<_word>(buffer, 2, 0);
    WriteAt<_dword>(buffer, 4, context);
}

// Copies the fixed part of a received message into answer; 0 (answer left
// as it is) when the message is shorter.
template <typename Answer>
_bool ReadFixedPart(const _byte* data, _dword length, Answer& answer)
{
    if (length < sizeof(Answer))
        return _false;
    Tessik::Memory::MemCpy(&answer, data, sizeof(Answer));
    return _true;
}

// The length an answer must have: its fixed part, plus count elements of
// element bytes when the fixed part was read.
inline _dword CountedLength(_bool read, _dword fixed, _dword count, _dword element)
{
    return read ? fixed + count * element : fixed;
}

// The text of a field of characters units: up to its terminator, or all of
// it when it has none.
inline Tessik::String FieldText(const _char* field, _dword characters)
{
    return Tessik::String(field, characters);
}

// Copies at most characters units of text into field, which the caller
// zero-filled: a text that fills the field gets no terminator.
inline void CopyToField(const _char* text, _char* field, _dword characters)
{
    const _dword length = Tessik::StringQuery::LengthWithin(text, characters);
    Tessik::Memory::MemCpy(field, text, length * sizeof(_char));
}

// The text of count bytes (count / 2 characters) at bytes, up to its first
// NUL; nothing past the count is read.
inline Tessik::String TextOfBytes(const _byte* bytes, _dword count)
{
    const _dword characters = count / sizeof(_char);
    Tessik::Array<_char> units(characters + 1, 10);
    for (_dword i = 0; i < characters; i++)
    {
        const _char unit = ReadAt<_char>(bytes, i * sizeof(_char));
        if (unit == 0)
            break;
        units.Append(unit);
    }
    units.Append(0);
    return Tessik::String(&units[0]);
}

}
