// Groups: the connected members of a group are chained through their
// next-in-group pointers from the most recently joined one; a group's entry
// exists while it has members.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/ISessionHost.h"

namespace Tessik
{

// Sorts the session's connections into groups by mGroupID, with one mGroupArray entry per group
// for the chain's head, the member count and a user pointer. Membership needs a nonzero group id
// and a phase from _PHASE_CONNECTED to _PHASE_CLOSE_REQUESTED, so a connection still connecting
// can carry a group id without being linked. JoinGroup and LeaveGroup change the chains without
// locking; the methods that take ids lock the session first. A connection has to leave before its
// group id changes or its phase passes out of that range, because both decide whether its chain is
// found.
_bool NetworkSession::IsMember(const Connection& connection)
{
    const _dword phase = connection.mPhase;
    return connection.mGroupID != 0 && phase >= INetworkSession::_PHASE_CONNECTED &&
           phase <= INetworkSession::_PHASE_CLOSE_REQUESTED;
}

// An entry does not store its group id; it is read from the first member. So an entry must never
// be left without members, and all members of a chain must carry the same id. Group 0 means no
// group and is never found.
_dword NetworkSession::FindGroup(_dword group) const
{
    if (group == 0)
        return Array<Group>::_INDEX_NONE;
    for (_dword i = 0; i < mGroupArray.Number(); i++)
        if (mGroupArray[i].mFirst->mGroupID == group)
            return i;
    return Array<Group>::_INDEX_NONE;
}

void NetworkSession::JoinGroup(Connection& connection)
{
    if (connection.mGroupID == 0)
        return;
    const _dword index = FindGroup(connection.mGroupID);
    if (index == Array<Group>::_INDEX_NONE)
    {
        connection.mNextInGroup = _null;
        const Group group = { &connection, 1, _null };
        mGroupArray.Append(group);
        return;
    }
    Group& group = mGroupArray[index];
    // The old head becomes the second member before the head is replaced: 7 joining the chain 5, 3
    // gives 7, 5, 3.
    connection.mNextInGroup = group.mFirst;
    group.mFirst = &connection;
    group.mMemberCount++;
}

void NetworkSession::LeaveGroup(Connection& connection)
{
    const _dword index = FindGroup(connection.mGroupID);
    if (index == Array<Group>::_INDEX_NONE)
        return;
    Group& group = mGroupArray[index];
    // link points at the pointer that leads to a member, so the head needs no special case. Taking
    // 5 out of 7, 5, 3 stops at the next pointer of 7, which is then set to 3.
    Connection** link = &group.mFirst;
    while (*link != _null && *link != &connection)
        link = &(*link)->mNextInGroup;
    if (*link == _null)
        return;
    *link = connection.mNextInGroup;
    connection.mNextInGroup = _null;
    // An emptied entry goes at once, since FindGroup reads through mFirst; the group's user data
    // is dropped with it.
    if (--group.mMemberCount == 0)
        mGroupArray.Remove(index);
}

void NetworkSession::SetConnectionGroup(_dword cid, _dword group)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    if (connection == _null || connection->mGroupID == group)
        return;
    // Leaves while the old id is still set, because LeaveGroup finds the chain by it.
    if (IsMember(*connection))
        LeaveGroup(*connection);
    connection->mGroupID = group;
    // Asked again because the answer can differ now: group 0 has no members, and a connection not
    // yet connected only stores the id.
    if (IsMember(*connection))
        JoinGroup(*connection);
}

_dword NetworkSession::GetConnectionGroup(_dword cid)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    return connection != _null ? connection->mGroupID : 0;
}

_dword NetworkSession::GetGroupConnectionNumber(_dword group)
{
    ScopedLock lock(Lock());
    const _dword index = FindGroup(group);
    return index != Array<Group>::_INDEX_NONE ? mGroupArray[index].mMemberCount : 0;
}

_dword NetworkSession::GetGroupFirstConnection(_dword group)
{
    ScopedLock lock(Lock());
    const _dword index = FindGroup(group);
    return index != Array<Group>::_INDEX_NONE ? mGroupArray[index].mFirst->mLocalConnectionID : 0;
}

// Returns 0 both at the end of the chain and for an unknown id. Leaving a group clears the
// pointer, so a walk that closes members must fetch the next id before closing the current one.
_dword NetworkSession::GetGroupNextConnection(_dword cid)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    if (connection == _null || connection->mNextInGroup == _null)
        return 0;
    return connection->mNextInGroup->mLocalConnectionID;
}

// Does nothing when the group has no members. The pointer is only stored, never freed here.
void NetworkSession::SetGroupUserData(_dword group, void* data)
{
    ScopedLock lock(Lock());
    const _dword index = FindGroup(group);
    if (index != Array<Group>::_INDEX_NONE)
        mGroupArray[index].mUserData = data;
}

void* NetworkSession::GetGroupUserData(_dword group)
{
    ScopedLock lock(Lock());
    const _dword index = FindGroup(group);
    return index != Array<Group>::_INDEX_NONE ? mGroupArray[index].mUserData : _null;
}

}
