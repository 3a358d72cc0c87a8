// Tessik::PacketCheck: the length rules every received packet must meet before
// any field of its body is read. A packet is well formed when it holds a whole
// header of version 2 whose size field lies between 24 and 1280, is not larger
// than the bytes that arrived, and covers the body fields its type defines.
// Stateless.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"

namespace Tessik
{

class PacketCheck
{
public:
    // Bytes a packet of type must hold before its handler reads its body: the
    // header and the body fields the handler reads. 0 for a type the engine
    // does not know.
    static _dword GetMinimumSize(_dword type);
    // 1 when the size field of header covers the minimum of its type.
    static _bool HasBody(const Packet& header);
    // 1 when length bytes at data hold a whole header of version 2 whose size
    // field is between 24 and 1280, at most length and covers its type's
    // minimum. Nothing beyond the first 24 bytes is read before that is known.
    static _bool IsWellFormed(const void* data, _dword length);
};

}
