// Tessik::BTSpaceWait: the downloaded files whose store failed for want of
// disk space, and the products whose downloads wait for space meanwhile. A
// waiting file keeps its bytes, so that nothing is fetched again; once a pause
// on the engine clock has passed since the last such failure, every waiting
// file is due to be stored again; the first store of a product that ends
// otherwise ends that product's wait, and its other waiting files are due at
// once.
// Owned by the task manager and used under its lists lock; each product that
// waits is told to Tessik::DiskSpace, so that the window can say so.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class BTTask;

class BTSpaceWait
{
public:
    enum
    {
        // Between the last store that failed for want of space and the next try.
        _RETRY_MS = 10000,
    };

    BTSpaceWait();
    // Ends the waits still open.
    ~BTSpaceWait();

    BTSpaceWait(const BTSpaceWait&) = delete;
    BTSpaceWait& operator=(const BTSpaceWait&) = delete;

    // The store of task failed for want of space at now: the file waits, and
    // so does its product. 1 when the product began to wait with it.
    _bool Add(BTTask& task, _dword now);
    // 1 while the product of task waits for space: no chunk is asked for it.
    _bool Holds(const BTTask& task) const;
    // The waiting files that are due at now, taken out of the wait into due
    // (their products go on waiting until a store succeeds).
    void TakeDue(_dword now, Array<BTTask*>& due);
    // A store of task ended otherwise than for want of space (it succeeded,
    // or failed for another reason): 1 when its product waited, which ends
    // now.
    _bool EndWait(const BTTask& task);
    _dword GetWaitingNumber() const { return mTasks.Number(); }

private:
    _dword FindProduct(StringPtr product) const;

    Array<BTTask*> mTasks;
    Array<String> mProducts;
    _dword mDueTime;
};

}
