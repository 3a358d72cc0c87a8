// Tessik::SessionPool: the network manager's sessions by session id (1 to
// 65535; slot 0 is never used, so 0 is never an id). The pool owns its
// sessions. Every operation runs under the network lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pool.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sessions/SessionCore.h"

namespace Tessik
{

class SessionPool
{
public:
    enum
    {
        _POOL_SIZE = 65536,
    };

    SessionPool();
    // Destroys every session.
    ~SessionPool();

    SessionPool(const SessionPool&) = delete;
    SessionPool& operator=(const SessionPool&) = delete;

    // Stores session under its id and takes ownership; 0 (nothing stored, the
    // caller keeps the session) when the id is 0, out of range or taken.
    _bool Insert(SessionCore* session);
    // The session of id, or null.
    SessionCore* Get(_dword id);
    // Destroys the session of id and frees its slot.
    void Destroy(_dword id);
    // Destroys every session.
    void DestroyAll();
    // A free id, scanning circularly from the slot after the last one found;
    // 0 when all 65535 are used.
    _dword GetFreeID();
    // The ids in use, in pool order.
    void CollectIDs(Array<_dword>& ids) const;
    // Sessions in the pool.
    _dword Number() const { return mSessions.Number() - 1; }

private:
    Pool<SessionCore*> mSessions;
    _dword mFreeHint;
};

}
