/*
 * Keeps router mappings open with periodic keep-alives and passes introductions between peers. An
 * introduction takes three steps on three hosts: RequestIntroduction sends the request, the
 * helper's Introduce forwards it to the target, and the target's AnswerIntroduction writes
 * straight to the requester. Each record holds two independent things: the helper this host uses,
 * and the socket on which it serves as one itself. Incoming packets enter through ProcessDatagram,
 * and outgoing ones leave through SendTo.
 */
#include "Source/Network/Helpers/NATHelper.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/Sockets/AddressParser.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

void PrintAddress(const _char* format, const Address& address)
{
    Trace::Print(format, AddressText(address).Get());
}

void PrintDropped(const _char* format, const Address& sender)
{
    Trace::PrintError(format, AddressText(sender).Get());
}

}

// Value-initialising the records sets their socket indices to 0, which Close reads as nothing
// held, and their keep-alive times to 0.
NATHelper::NATHelper(SocketIO& io) : mSocketIO(io), mRecords()
{
}

_bool NATHelper::IsUsable(const Address& address)
{
    return address.mIP != 0 && address.mPort != 0 && address.mType == Address::_TYPE_UDP;
}

void NATHelper::SetNATHelper(const Address& address)
{
    if (address.mType != Address::_TYPE_UDP)
        return;
    mRecords[_NAT_HELPER].mHelper = address;
    PrintAddress(L"[NK] Using NAT Helper %s\r\n", address);
}

void NATHelper::SetAgentHelper(const Address& address)
{
    TESSIK_ASSERT( address.mType == Address::_TYPE_UDP );
    mRecords[_AGENT_HELPER].mHelper = address;
    PrintAddress(L"[NK] Using Agent Helper %s\r\n", address);
}

_bool NATHelper::Open(Which which, const Address& address)
{
    TESSIK_ASSERT( address.mType == Address::_TYPE_UDP );
    // Refused before Close, so a wrong address type leaves the held socket in place. A failure
    // further down does not: the old socket is gone by then.
    if (address.mType != Address::_TYPE_UDP)
        return _false;
    Close(which);
    SocketTable& sockets = mSocketIO.GetSockets();
    SocketRecord* socket = sockets.FindSocket(address, _false, 0);
    // Remembers whether the socket is new, because only a new one gets receives posted here; one
    // that was already bound is merely shared.
    const _bool opened = socket == _null;
    if (opened)
        socket = sockets.OpenSocket(address, SocketRecord::_USAGE_HELPER);
    if (socket == _null)
        return _false;
    // This reference is the one that Close gives back through FreeSocket.
    socket->mRefCount++;
    for (_dword i = 0; opened && i < _HELPER_RECEIVES; i++)
    {
        NetworkOperation* operation = mSocketIO.GetBufferManager().AllocReceiveOperation();
        // An operation that could not be posted is still held here and has to go back to the pool.
        // The socket stays open even if fewer receives than planned were posted.
        if (operation != _null && !mSocketIO.Receive(*socket, operation))
            mSocketIO.GetBufferManager().ReleaseOperation(operation);
    }
    mRecords[which].mOpenAddress = address;
    mRecords[which].mOpenSocket = socket->mIndex;
    return _true;
}

void NATHelper::Close(Which which)
{
    Record& record = mRecords[which];
    // Index 0 stands for no socket, so closing twice, or before the first Open, frees nothing.
    if (record.mOpenSocket != 0)
        mSocketIO.GetSockets().FreeSocket(record.mOpenSocket);
    record.mOpenSocket = 0;
    record.mOpenAddress = Address();
}

void NATHelper::SendKeepAlives(_dword now)
{
    for (_dword i = 0; i < _HELPER_NUMBER; i++)
    {
        Record& record = mRecords[i];
        // The unsigned difference stays right when the clock wraps: a last time of 4294967196 and
        // a now of 100 give 200 ms, so nothing is sent yet.
        if (IsUsable(record.mHelper) && now - record.mLastKeepAlive >= _KEEPALIVE_INTERVAL)
            SendKeepAlive(record, now);
    }
}

// One keep-alive per hosted UDP socket, however many sessions it hosts.
void NATHelper::SendKeepAlive(Record& record, _dword now)
{
    // Set before sending and whatever the outcome, so a failed send is not repeated until the next
    // interval.
    record.mLastKeepAlive = now;
    Packet packet;
    NATHelperPackets::BuildKeepAlive(packet);
    SocketTable& sockets = mSocketIO.GetSockets();
    const Array<SocketTable::HostingEntry>& hostings = sockets.GetHostings();
    for (_dword i = 0; i < hostings.Number(); i++)
    {
        SocketRecord* socket = sockets.GetSocket(hostings[i].mSocket);
        if (socket != _null && socket->mKind == SocketRecord::_KIND_UDP && IsFirstHosting(i))
            SendTo(*socket, &packet, sizeof(packet), record.mHelper);
    }
}

// The hosting list has one entry per session, so a socket can occur repeatedly. For sockets 3, 5,
// 3 the entries 0 and 1 pass and entry 2 is refused, since entry 0 already names socket 3.
_bool NATHelper::IsFirstHosting(_dword index) const
{
    const Array<SocketTable::HostingEntry>& hostings = mSocketIO.GetSockets().GetHostings();
    for (_dword i = 0; i < index; i++)
        if (hostings[i].mSocket == hostings[index].mSocket)
            return _false;
    return _true;
}

_bool NATHelper::SendTo(SocketRecord& socket, const void* packet, _dword size, const Address& address)
{
    BufferManager& buffers = mSocketIO.GetBufferManager();
    const BufferManager::Piece piece = { packet, size };
    NetworkOperation* operation = buffers.AllocGatherOperation(&piece, 1, _true);
    if (operation == _null)
        return _false;
    // Once SendUDP has accepted the operation it must not be released here; only a refused one is.
    if (mSocketIO.SendUDP(socket, operation, address))
        return _true;
    buffers.ReleaseOperation(operation);
    return _false;
}

// The requester's local Address: its socket's bound Address, with this
// host's first IPv4 address standing in for an unbound one.
_bool NATHelper::RequestIntroduction(SocketRecord& socket, _dword session, const Address& target)
{
    const Address& helper = mRecords[_NAT_HELPER].mHelper;
    if (!IsUsable(helper))
        return _false;
    Address local = mSocketIO.GetSockets().GetLocalAddress(socket);
    // Only the IP is replaced; the port remains the one the socket reported.
    if (local.mIP == 0)
        local.mIP = AddressParser::GetLocalIPv4(0);
    IntroduceMePacket packet;
    NATHelperPackets::BuildIntroduceMe(packet, session, local, target);
    return SendTo(socket, &packet, sizeof(packet), helper);
}

void NATHelper::ProcessDatagram(SocketRecord& socket, const Address& sender, const void* data, _dword length)
{
    const Packet* header = static_cast<const Packet*>(data);
    // The order of the tests matters: the magic code may be read only once the length is known to
    // cover a Packet. The second test then covers the full structure that the casts below rely on.
    if (length < sizeof(Packet) || length < NATHelperPackets::GetSize(header->mMagicCode))
    {
        PrintDropped(L"[NK] Short helper packet dropped from %s\r\n", sender);
        return;
    }
    // Other codes that are long enough fall through without an answer or a log line.
    if (header->mMagicCode == Packet::_TYPE_NAT_INTRODUCE)
        Introduce(socket, sender, *static_cast<const IntroduceMePacket*>(data));
    else if (header->mMagicCode == Packet::_TYPE_NAT_INTRODUCED)
        AnswerIntroduction(socket, sender, *static_cast<const IntroductionPacket*>(data));
}

// The helper's part: the request goes on to its target, with the requester's
// Address as this side sees it.
void NATHelper::Introduce(SocketRecord& socket, const Address& sender, const IntroduceMePacket& request)
{
    // Requests count only on the socket held by Open for the NAT helper role, not on one that
    // merely hosts sessions.
    if (socket.mIndex != mRecords[_NAT_HELPER].mOpenSocket || !IsUsable(request.mTarget))
    {
        PrintDropped(L"[NK] Introduction request outside the helper role dropped from %s\r\n",
                     sender);
        return;
    }
    IntroductionPacket packet;
    NATHelperPackets::BuildIntroduction(packet, request, sender);
    SendTo(socket, &packet, sizeof(packet), request.mTarget);
}

// The target's part: a new-address notice to the requester opens this
// side's router towards it.
void NATHelper::AnswerIntroduction(SocketRecord& socket, const Address& sender,
                                   const IntroductionPacket& introduction)
{
    // The usable test comes first so that an unset helper address can never match a sender.
    if (!IsUsable(mRecords[_NAT_HELPER].mHelper) || sender != mRecords[_NAT_HELPER].mHelper)
    {
        PrintDropped(L"[NK] Introduction from a party other than the NAT helper dropped: %s\r\n",
                     sender);
        return;
    }
    const Address answer = NATHelperPackets::GetAnswerAddress(introduction);
    // The answer address is derived from the packet's contents, so it is checked before anything
    // is sent to it.
    if (!IsUsable(answer))
        return;
    NewAddressPacket packet;
    NATHelperPackets::BuildNewAddress(packet, introduction);
    SendTo(socket, &packet, sizeof(packet), answer);
}

}
