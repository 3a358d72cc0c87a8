// Reading and writing the chat service's messages: values at any offset,
// UTF-16 texts of a byte count copied into strings of our own, and the
// header of a request.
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

// The service header of a request.
inline void FillHeader(ServiceHeader& header, _byte op, _byte version, _dword context)
{
    header.m_Operation = op;
    header.m_Version = version;
    header.m_Zero = 0;
    header.m_Context = context;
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
