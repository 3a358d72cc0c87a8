// Tessik::BTTaskManager: the tasks of one BT session by id, and by product
// and file name. This holds what the session's tracker link needs: creating,
// finding, finishing and releasing tasks and counting them; the active set,
// chunk scheduling, verification and storing belong to it as well and are
// added with the downloads. Used under the network manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pool.h"
#include "Common/TessikTypes.h"
#include "Network/BT/BTTask.h"

namespace Tessik
{

class BTTaskManager
{
public:
    enum
    {
        _POOL_SIZE = 65536,
    };

    BTTaskManager();
    // Destroys every task.
    ~BTTaskManager();

    BTTaskManager(const BTTaskManager&) = delete;
    BTTaskManager& operator=(const BTTaskManager&) = delete;

    // A new task in a free slot (its id), or null when all 65535 are used.
    BTTask* CreateTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size,
                       const MD5Code* hash);
    // The id of the task for product and file (compared lower-cased), 0 none.
    _dword FindTask(StringPtr product, StringPtr file) const;
    // The task of id, or null.
    BTTask* GetTask(_dword id);
    // The task is done: progress 1.0, type done, every byte received.
    void FinishTask(BTTask& task);
    // FinishTask for the task of id; 0 when there is none.
    _bool FinishTaskById(_dword id);
    // Drops one reference of the task of id, destroying it with the last one;
    // 0 when there is no such task.
    _bool ReleaseTask(_dword id);
    // Appends every task held, in the order of their creation.
    void CollectTasks(Array<BTTask*>& tasks) const;
    // Tasks held.
    _dword GetTaskNumber() const { return mTasks.Number() - 1; }
    // The downloads that are not done, counted by mode (background is mode
    // 1, every other mode normal).
    void CountDownloads(_dword& normal, _dword& background) const;

private:
    Pool<BTTask*> mTasks;
};

}
