/*
 * Keeps the list of which session and group uses which socket. Each entry holds one reference on
 * its socket record: AddHosting takes it, and the removals go through RemoveHostingEntry, which
 * hands the socket to FreeSocket. Duplicates are not filtered, so the lookups return the first
 * match, while RemoveHostingAt takes out every match.
 */
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

void SocketTable::AddHosting(_dword socket, _dword session, _dword group)
{
    SocketRecord* record = GetSocket(socket);
    if (record == _null)
        return;
    record->mRefCount++;
    const HostingEntry entry = { socket, session, group };
    mHostings.Append(entry);
}

void SocketTable::RemoveHostingEntry(_dword index)
{
    const _dword socket = mHostings[index].mSocket;
    mHostings.Remove(index);
    FreeSocket(socket);
}

_bool SocketTable::RemoveHostingAt(_dword session, SocketRecord& socket)
{
    // A copy, because the first removal may close the record that socket refers to.
    const _dword index = socket.mIndex;
    _bool removed = _false;
    // Runs backwards so that a removal moves only entries already visited.
    for (_dword i = mHostings.Number(); i > 0; i--)
    {
        if (mHostings[i - 1].mSocket != index || mHostings[i - 1].mSessionID != session)
            continue;
        RemoveHostingEntry(i - 1);
        removed = _true;
    }
    return removed;
}

void SocketTable::RemoveHostingByAddress(_dword session, const Address& address)
{
    for (Pool<SocketRecord*>::Iterator it = mSockets.GetHead(); it.Valid();)
    {
        SocketRecord* socket = *it;
        ++it; // the record may close below
        if (socket == _null || socket->mRefCount == 0 || GetLocalAddress(*socket) != address ||
            GetRemoteAddress(*socket) != Address())
            continue;
        // A UDP address ends the search at the first socket that had an entry; for other types the
        // remaining sockets at the address are searched too.
        if (RemoveHostingAt(session, *socket) && address.mType == Address::_TYPE_UDP)
            return;
    }
}

void SocketTable::RemoveHostingByGroup(_dword session, _dword group)
{
    for (_dword i = mHostings.Number(); i > 0; i--)
    {
        const HostingEntry& entry = mHostings[i - 1];
        // Group 0 stands for every group of the session.
        if (entry.mSessionID == session && (group == 0 || entry.mGroupID == group))
            RemoveHostingEntry(i - 1);
    }
}

_dword SocketTable::GetHostingGroup(_dword socket, _dword session) const
{
    for (_dword i = 0; i < mHostings.Number(); i++)
        if (mHostings[i].mSocket == socket && mHostings[i].mSessionID == session)
            return mHostings[i].mGroupID;
    return 0;
}

_dword SocketTable::GetHostingSocket(_dword session, _dword group) const
{
    for (_dword i = 0; i < mHostings.Number(); i++)
        if (mHostings[i].mSessionID == session && mHostings[i].mGroupID == group)
            return mHostings[i].mSocket;
    return 0;
}

}

