// Test support of the reliable UDP tests: golden bytes from hex text, and
// engine packets built into pooled buffers the way a socket receive would
// hold them.
#pragma once

#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/BufferManager.h"

#include <string>

namespace UDPTest
{

typedef std::string Bytes;

// "02 E1 0000 ..." -> bytes; spaces are ignored.
Bytes Hex(const char* text);

// A packet header of type with the sequence and acknowledgement fields, and
// body bytes behind it; the size field covers both.
Bytes MakePacket(_byte type, _word sequence, _word acknowledge, const Bytes& body = Bytes(), _byte frame = 0);

// A pooled buffer holding bytes (one reference, the caller's).
void* ToBuffer(Tessik::BufferManager& buffers, const Bytes& bytes);

// A blocking UDP socket of the test thread on 127.0.0.1 (a port the system
// picks), whose receives give up after a bound.
class PlainSocket
{
public:
    PlainSocket();
    ~PlainSocket();

    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    const Tessik::Address& GetAddress() const { return mAddress; }
    bool SendTo(const Tessik::Address& address, const Bytes& bytes);
    // The next datagram and its sender; "" when none came within the bound.
    Bytes Receive(Tessik::Address* sender = nullptr);

private:
    unsigned mSocket;
    Tessik::Address mAddress;
};

}
