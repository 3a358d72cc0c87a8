/*
 * Creates, finds and closes the network manager's socket records. OpenSocket builds on
 * CreateSocket, which needs the completion port set beforehand, and both hand out records with no
 * reference yet. FreeSocket, CloseAll and the failure paths after a record is counted all end in
 * CloseRecord, which undoes the slot, the buffers, the count and the platform socket together.
 */
#include "Source/Network/Sockets/SocketTable.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/SocketSystem.h"

namespace Tessik
{

SocketTable::SocketTable(BufferManager& buffers, NetworkStatistic& statistic)
    : mSockets(_POOL_SIZE), mHostings(20, 10), mBufferManager(buffers), mNetworkStatistic(statistic),
      mCompletionPort(_null)
{
    // The null in slot 0 keeps index 0 free to mean "no socket"; loops over the pool must step
    // over it.
    mSockets.Insert(_null, 0);
}

SocketTable::~SocketTable()
{
    // Closing records uses the buffer manager and the statistic, so both must outlive the table.
    CloseAll();
}

SocketRecord* SocketTable::CreateSocket(_dword kind, int usage)
{
    if (kind != SocketRecord::_KIND_TCP && kind != SocketRecord::_KIND_UDP)
        return _null;
    _dword netmask = (_dword) SocketRecord::_NETMASK_UNKNOWN;
    const _dword handle = SocketSystem::Create(kind, netmask);
    if (handle == SocketSystem::_INVALID_SOCKET)
        return _null;
    SocketRecord* socket = new SocketRecord(kind, usage, handle, netmask);
    // The index has to exist before Attach, because it is the completion key.
    socket->mIndex = mSockets.Add(socket);
    if (socket->mIndex == Pool<SocketRecord*>::_INDEX_NONE)
    {
        // Not yet in the table or counted, so this record is undone by hand instead of through
        // CloseRecord.
        SocketSystem::Close(handle);
        delete socket;
        return _null;
    }
    // Counted before Attach, since CloseRecord on the failure path takes one off again.
    mNetworkStatistic.CountSocketCreated();
    if (!SocketSystem::Attach(handle, mCompletionPort, socket->mIndex))
    {
        CloseRecord(socket);
        return _null;
    }
    return socket;
}

SocketRecord* SocketTable::OpenSocket(const Address& address, int usage)
{
    SocketRecord* socket = CreateSocket(address.mType, usage);
    if (socket == _null)
        return _null;
    if (!SocketSystem::Bind(socket->mHandle, address))
    {
        AddressText::TraceLine(L"[NK] Bind Socket Failed %s\r\n", address);
        socket->mLocalAddress = address; // what the release line names
        CloseRecord(socket);
        return _null;
    }
    // Reads the address back from the platform, so a bind to port 0 prints the port really given,
    // and the record's cache is filled.
    AddressText::TraceLine(L"[NK] Create Socket %s\r\n", GetLocalAddress(*socket));
    return socket;
}

_bool SocketTable::MatchesSearch(SocketRecord& socket, const Address& address, _bool unconnected, int usage)
{
    // Skips records without references, such as an accepting socket that already carries its
    // listener's local address.
    if (socket.mRefCount == 0 || (usage != 0 && usage != socket.mUsageCode))
        return _false;
    const Address any = { 0, Address::_TYPE_UDP, 0 };
    if (address == any)
        return socket.mKind == SocketRecord::_KIND_UDP;
    if (GetLocalAddress(socket) != address)
        return _false;
    // For a socket without a peer the platform query fails and the cache stays at the default
    // Address, which is what marks it unconnected.
    return !unconnected || GetRemoteAddress(socket) == Address();
}

SocketRecord* SocketTable::FindSocket(const Address& address, _bool unconnected, int usage)
{
    if (address.mType == 0 || (address.mPort == 0 && address.mType != Address::_TYPE_UDP))
        return _null;
    for (Pool<SocketRecord*>::Iterator it = mSockets.GetHead(); it.Valid(); ++it)
    {
        SocketRecord* socket = *it;
        if (socket == _null || !MatchesSearch(*socket, address, unconnected, usage))
            continue;
        AddressText::TraceLine(L"[NK] Using Socket %s\r\n", GetLocalAddress(*socket));
        return socket;
    }
    return _null;
}

SocketRecord* SocketTable::GetSocket(_dword index)
{
    if (index == 0 || !mSockets.Contains(index))
        return _null;
    return mSockets[index];
}

void SocketTable::FreeSocket(_dword index)
{
    SocketRecord* socket = GetSocket(index);
    if (socket == _null)
        return;
    // The test keeps an unsigned 0 from wrapping, so a record that never got a reference is closed
    // by a single call; with two references, the first call leaves 1 and the second closes.
    if (socket->mRefCount > 0)
        socket->mRefCount--;
    if (socket->mRefCount == 0)
        CloseRecord(socket);
}

void SocketTable::CloseAll()
{
    // The null of slot 0 counts as one entry, so 1 means no records remain. The head is fetched
    // anew each round because CloseRecord removes the entry the iterator stands on.
    while (mSockets.Number() > 1)
    {
        Pool<SocketRecord*>::Iterator it = mSockets.GetHead();
        if (*it == _null)
            ++it;
        CloseRecord(*it);
    }
}

void SocketTable::CloseRecord(SocketRecord* socket)
{
    AddressText::TraceLine(L"[NK] Release Socket %s\r\n", socket->mLocalAddress);
    mSockets.Remove(socket->mIndex);
    // Waiting sends were never posted, so no completion will return them and they are released
    // here; posted operations belong to the port and are left alone.
    while (socket->mWaitingSends.Number() > 0)
    {
        NetworkOperation* operation = socket->mWaitingSends.Front();
        socket->mWaitingSends.Dequeue();
        mBufferManager.ReleaseOperation(operation);
    }
    if (socket->mGatherBuffer != _null)
        mBufferManager.ReleaseBuffer(socket->mGatherBuffer);
    if (socket->mAcceptBuffer != _null)
        mBufferManager.ReleaseBuffer(socket->mAcceptBuffer);
    SocketSystem::Close(socket->mHandle);
    TESSIK_ASSERT( mNetworkStatistic.mCurrentSocketUsed > 0 );
    if (mNetworkStatistic.mCurrentSocketUsed > 0)
        mNetworkStatistic.mCurrentSocketUsed--;
    delete socket;
}

const Address& SocketTable::GetLocalAddress(SocketRecord& socket)
{
    // The default Address doubles as "not read yet": a failed query leaves it in place, and the
    // next call asks again.
    if (socket.mLocalAddress == Address())
        SocketSystem::ReadLocalAddress(socket.mHandle, socket.mLocalAddress);
    return socket.mLocalAddress;
}

const Address& SocketTable::GetRemoteAddress(SocketRecord& socket)
{
    if (socket.mRemoteAddress == Address())
        SocketSystem::ReadRemoteAddress(socket.mHandle, socket.mRemoteAddress);
    return socket.mRemoteAddress;
}

}
