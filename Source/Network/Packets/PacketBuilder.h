// Tessik::PacketBuilder: fills the engine's control packets (handshake, ping,
// pong, time-outs, close) and the headers of data packets. Only the fields a
// packet's type defines are set here; the connection's send path writes the
// code and the receiver's ids into the header. Stateless.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"

namespace Tessik
{

class PacketBuilder
{
public:
    // {version 2, type, size}; every other header field 0.
    static void InitHeader(Packet& header, _byte type, _word size);
    // A data packet header (type 0xAD) with the framing flag and the size.
    static void InitDataHeader(Packet& header, _byte frame, _word size);

    // 0x62 from the sender's ids and clock, with header flags.
    static void BuildConnect(ConnectPacket& packet, _dword session, _dword connection, _dword clock, _word flags);
    // 0x63 from the sender's ids and clock, the clock echoed from the packet
    // answered and the sender's tickcount (0 outside tickcount mode).
    static void BuildAccept(AcceptPacket& packet, _dword session, _dword connection, _dword clock, _dword echoed,
                            _dword tickcount, _word flags);
    static void BuildClose(ClosePacket& packet);
    static void BuildTimeouts(TimeoutsPacket& packet, _dword connectedtimeout, _dword transfermode);
    static void BuildPing(PingPacket& packet, _dword clock, _dword latency);
    static void BuildPong(PongPacket& packet, _dword echoed, _dword tickcount);
};

}
