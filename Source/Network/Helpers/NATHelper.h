// Tessik::NATHelper: the network manager's two helper endpoints, the NAT
// helper and the agent helper: UDP Addresses of a server the peers already
// talk to. Every hosted UDP socket sends both a keep-alive every 10 s so that
// its router mapping stays open; a UDP connect asks the NAT helper to
// introduce the connecting side to its target, and the target then answers
// the requester directly. The same object plays the helper's part, but only
// on the socket opened for helper traffic (OpenNATHelper), and takes an
// introduction only from the NAT helper it was given, so that no other
// party can use this host as a reflector. Everything runs under the network
// lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/NATHelperPackets.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Sockets/SocketRecord.h"

namespace Tessik
{

class NATHelper
{
public:
    enum
    {
        _KEEPALIVE_INTERVAL = 10000,  // ms between keep-alives to each helper
        _HELPER_RECEIVES = 32,        // receives posted on a socket opened for helper traffic
    };

    // The two helper records.
    enum Which
    {
        _NAT_HELPER = 0,
        _AGENT_HELPER = 1,
        _HELPER_NUMBER = 2,
    };

    explicit NATHelper(SocketIO& io);

    NATHelper(const NATHelper&) = delete;
    NATHelper& operator=(const NATHelper&) = delete;

    // Stores a UDP Address as the NAT helper and prints "[NK] Using NAT
    // Helper ..."; other types are ignored.
    void SetNATHelper(const Address& address);
    // Stores the agent helper (asserted to be UDP) and prints "[NK] Using
    // Agent Helper ...".
    void SetAgentHelper(const Address& address);
    // Holds a reference on a UDP socket bound at local for helper traffic:
    // one already bound there, else a new one (usage code 0) with 32 posted
    // receives. A socket held before is let go first. 0 when local is not UDP
    // or no socket could be had.
    _bool Open(Which which, const Address& local);
    // Lets the held socket go (it closes when nothing else uses it).
    void Close(Which which);

    const Address& GetHelperAddress(Which which) const { return mRecords[which].mHelper; }
    const Address& GetOpenAddress(Which which) const { return mRecords[which].mOpenAddress; }
    _dword GetOpenSocket(Which which) const { return mRecords[which].mOpenSocket; }

    // From the manager's update: a keep-alive to each usable helper from
    // every hosted UDP socket, at most every 10 s per helper.
    void SendKeepAlives(_dword now);
    // Asks the NAT helper, from socket, to introduce session to target; 0
    // when no usable NAT helper is set or the send failed.
    _bool RequestIntroduction(SocketRecord& socket, _dword session, const Address& target);
    // A helper packet (0xE1 to 0xE3) that arrived on socket from sender. A
    // packet shorter than its type, a request outside the helper role and an
    // introduction from anyone but the NAT helper are logged and dropped.
    void ProcessDatagram(SocketRecord& socket, const Address& sender, const void* data, _dword length);

private:
    struct Record
    {
        Address mHelper;
        Address mOpenAddress;
        _dword mOpenSocket;
        _dword mLastKeepAlive;
    };

    static _bool IsUsable(const Address& address);
    void SendKeepAlive(Record& record, _dword now);
    _bool IsFirstHosting(_dword index) const;
    _bool SendTo(SocketRecord& socket, const void* packet, _dword size, const Address& address);
    void Introduce(SocketRecord& socket, const Address& sender, const IntroduceMePacket& request);
    void AnswerIntroduction(SocketRecord& socket, const Address& sender, const IntroductionPacket& introduction);

    SocketIO& mSocketIO;
    Record mRecords[_HELPER_NUMBER];
};

}
