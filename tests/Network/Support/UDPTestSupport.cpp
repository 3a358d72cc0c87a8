/*
 * Turns readable test input into packet bytes and pooled buffers, and carries such bytes over a
 * plain loopback UDP socket. Hex and MakePacket produce byte strings, ToBuffer copies them into a
 * buffer of the engine's pool, and PlainSocket sends or receives them unchanged. Addresses are
 * kept in host byte order and converted at the socket calls.
 */
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "tests/Support/GenerousWait.h"

#include <winsock2.h>

namespace UDPTest
{

Bytes Hex(const char* text)
{
    Bytes bytes;
    // Stops when fewer than two characters are left, so an odd last digit is dropped: "02 E1"
    // gives 0x02 and 0xE1, "02 E" only 0x02.
    for (const char* p = text; p[0] != 0 && p[1] != 0;)
    {
        if (*p == ' ')
        {
            p++;
            continue;
        }
        // std::stoi throws if the pair does not start with a hex digit, so a typing error ends the
        // test.
        bytes.push_back((char) std::stoi(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return bytes;
}

Bytes MakePacket(_byte type, _word sequence, _word acknowledge, const Bytes& body, _byte frame)
{
    Tessik::Packet header;
    Tessik::PacketBuilder::InitHeader(header, type, (_word) (sizeof(header) + body.size()));
    // These fields are set after InitHeader so that its initialisation cannot overwrite them.
    header.mPacketFlag = frame;
    header.mSequence = sequence;
    header.mAcknowledge = acknowledge;
    return Bytes(reinterpret_cast<const char*>(&header), sizeof(header)) + body;
}

void* ToBuffer(Tessik::BufferManager& buffers, const Bytes& bytes)
{
    void* buffer = buffers.AllocBuffer((_dword) bytes.size());
    Tessik::Memory::MemCpy(buffer, bytes.data(), (_dword) bytes.size());
    return buffer;
}

PlainSocket::PlainSocket() : mSocket((unsigned) ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)), mAddress()
{
    // The port is left 0 for bind to choose, and getsockname then writes the chosen port back into
    // this structure. That call must follow bind.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    DWORD wait = TestSupport::_GENEROUS_WAIT;
    ::bind(mSocket, (sockaddr*) &address, sizeof(address));
    ::getsockname(mSocket, (sockaddr*) &address, &length);
    ::setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, (const char*) &wait, sizeof(wait));
    // INADDR_LOOPBACK is already in host order; only the port has to be converted.
    mAddress.mIP = INADDR_LOOPBACK;
    mAddress.mType = Tessik::Address::_TYPE_UDP;
    mAddress.mPort = ntohs(address.sin_port);
}

PlainSocket::~PlainSocket()
{
    ::closesocket(mSocket);
}

bool PlainSocket::SendTo(const Tessik::Address& address, const Bytes& bytes)
{
    Tessik::SocketAddressIn target;
    Tessik::SocketSystem::ToSocketAddress(address, target);
    return ::sendto(mSocket, bytes.data(), (int) bytes.size(), 0, (const sockaddr*) &target, sizeof(target)) ==
           (int) bytes.size();
}

Bytes PlainSocket::Receive(Tessik::Address* sender)
{
    char data[2048];
    sockaddr_in from = {};
    int fromlength = sizeof(from);
    const int length = ::recvfrom(mSocket, data, sizeof(data), 0, (sockaddr*) &from, &fromlength);
    if (sender != nullptr)
    {
        sender->mIP = ntohl(from.sin_addr.s_addr);
        sender->mType = Tessik::Address::_TYPE_UDP;
        sender->mPort = ntohs(from.sin_port);
    }
    // An empty datagram looks the same as a time-out here, and one longer than the 2048-byte array
    // also gives "", because Winsock reports it as an error.
    return length > 0 ? Bytes(data, (size_t) length) : Bytes();
}

}
