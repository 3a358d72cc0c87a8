// The little-endian fields of the stand-in's service messages: written one
// after the other, read at their offsets, and the 8-byte service header
// {op, version, 0, context} in front of each.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include <cstring>

namespace LobbyStandIn
{

template <typename Value>
void Append(Bytes& bytes, Value value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The value at offset; 0 when the message ends before it does.
template <typename Value>
Value Read(const Bytes& bytes, size_t offset)
{
    Value value = Value();
    if (offset <= bytes.size() && sizeof(value) <= bytes.size() - offset)
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

inline Bytes ServiceHeader(_byte op, _dword context, _byte version = 1)
{
    Bytes bytes;
    Append<_byte>(bytes, op);
    Append<_byte>(bytes, version);
    Append<_word>(bytes, 0);
    Append<_dword>(bytes, context);
    return bytes;
}

}
