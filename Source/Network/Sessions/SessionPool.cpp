/*
 * Maps session ids to owned sessions over a slot pool. The constructor occupies slot 0 with null,
 * which GetFreeID, CollectIDs and Number rely on.
 */
#include "Source/Network/Sessions/SessionPool.h"

namespace Tessik
{

SessionPool::SessionPool() : mSessions(_POOL_SIZE), mFreeHint(1)
{
    mSessions.Insert(_null, 0);
}

SessionPool::~SessionPool()
{
    DestroyAll();
}

_bool SessionPool::Insert(SessionCore* session)
{
    const _dword id = session->GetSessionID();
    if (id == 0 || id >= _POOL_SIZE || mSessions.Contains(id))
        return _false;
    return mSessions.Insert(session, id);
}

SessionCore* SessionPool::Get(_dword id)
{
    if (id == 0 || !mSessions.Contains(id))
        return _null;
    return mSessions[id];
}

void SessionPool::Destroy(_dword id)
{
    SessionCore* session = Get(id);
    if (session == _null)
        return;
    // Unlisted first, so Get no longer finds the session while its destructor runs.
    mSessions.Remove(id);
    delete session;
}

void SessionPool::DestroyAll()
{
    Array<_dword> ids(20, 10);
    // The ids are gathered first because Destroy removes entries from the pool being walked.
    CollectIDs(ids);
    for (_dword i = 0; i < ids.Number(); i++)
        Destroy(ids[i]);
}

_dword SessionPool::GetFreeID()
{
    for (_dword step = 0; step < _POOL_SIZE; step++)
    {
        // With hint 65535 taken, the scan wraps to the occupied slot 0, then tries 1.
        const _dword id = (mFreeHint + step) % _POOL_SIZE;
        if (!mSessions.Contains(id))
        {
            mFreeHint = (id + 1) % _POOL_SIZE;
            return id;
        }
    }
    return 0;
}

void SessionPool::CollectIDs(Array<_dword>& ids) const
{
    for (Pool<SessionCore*>::Iterator it = mSessions.GetHead(); it.Valid(); ++it)
        if (*it != _null)
            ids.Append(it.Index());
}

}
