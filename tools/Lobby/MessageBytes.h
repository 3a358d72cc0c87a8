// The little-endian fields of the stand-in's messages: written one after the
// other, and read at their offsets.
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

}
