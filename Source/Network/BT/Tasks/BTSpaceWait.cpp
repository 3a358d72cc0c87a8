/*
 * Files wait in mTasks until TakeDue empties it, while their products stay in mProducts, once
 * each, until EndWait or the destructor. Each product entry pairs one BeginWaiting with one
 * EndWaiting.
 */
#include "Source/Network/BT/Tasks/BTSpaceWait.h"
#include "Source/Network/BT/Tasks/BTTask.h"

#include "Source/Common/Files/DiskSpace.h"

namespace Tessik
{

namespace
{

const _dword _NONE = (_dword) -1;

}

BTSpaceWait::BTSpaceWait() : mTasks(8, 8), mProducts(2, 2), mDueTime(0)
{
}

BTSpaceWait::~BTSpaceWait()
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        DiskSpace::EndWaiting();
}

_bool BTSpaceWait::Add(BTTask& task, _dword now)
{
    mTasks.Append(&task);
    // All files share one due time: failures at 1000 and 4000 make both due at 14000.
    mDueTime = now + _RETRY_MS;
    if (FindProduct(task.mProduct) != _NONE)
        return _false;
    mProducts.Append(task.mProduct);
    DiskSpace::BeginWaiting();
    return _true;
}

_bool BTSpaceWait::Holds(const BTTask& task) const
{
    return mProducts.Number() > 0 && FindProduct(task.mProduct) != _NONE;
}

void BTSpaceWait::TakeDue(_dword now, Array<BTTask*>& due)
{
    // The signed difference survives a clock wrap: now 5 against due 0xFFFFFFF0 gives 21, so the
    // files are due.
    if (mTasks.Number() == 0 || (int) (now - mDueTime) < 0)
        return;
    for (_dword i = 0; i < mTasks.Number(); i++)
        due.Append(mTasks[i]);
    // The products stay, so Holds still answers 1 while the due files are tried again.
    mTasks.RemoveAll();
}

_bool BTSpaceWait::EndWait(const BTTask& task)
{
    const _dword index = FindProduct(task.mProduct);
    if (index == _NONE)
        return _false;
    mProducts.Remove(index);
    DiskSpace::EndWaiting();
    // The disk takes writes again: the other files need not wait for the
    // pause.
    mDueTime -= _RETRY_MS;
    return _true;
}

_dword BTSpaceWait::FindProduct(StringPtr product) const
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        if (mProducts[i] == product.Text())
            return i;
    return _NONE;
}

}
