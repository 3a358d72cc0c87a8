// The active set as tasks come and go: each freed place is filled with the
// task that the walk over every task in the order of their creation would
// start, whatever tasks were done, released, held back or made downloads
// again before; and a lost link leaves the tasks outside the set as well.
#include "tests/Network/BT/Support/RecordingTaskHost.h"

#include "Source/Common/System/Math.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Tessik;

namespace
{

class BTActiveSetTest : public ::testing::Test
{
protected:
    BTTest::RecordingTaskHost mHost;
    BTTaskManager mManager{ mHost };

    BTTask& Create(_dword mode = BTTask::_MODE_NORMAL)
    {
        const std::wstring name = L"file" + std::to_wstring(mManager.GetTaskNumber());
        return *mManager.CreateTask(BTTask::_TYPE_DOWNLOAD, mode, L"product", name.c_str(), 0x100, nullptr);
    }

    std::vector<BTTask*> Tasks()
    {
        Array<BTTask*> all(20, 10);
        mManager.CollectTasks(all);
        std::vector<BTTask*> tasks;
        for (_dword i = 0; i < all.Number(); i++)
            tasks.push_back(all[i]);
        return tasks;
    }

    std::set<_dword> Active()
    {
        Array<BTTask*> active(20, 10);
        mManager.CollectActiveTasks(active);
        std::set<_dword> ids;
        for (_dword i = 0; i < active.Number(); i++)
            ids.insert(active[i]->mID);
        return ids;
    }

    // The task that the walk over every task starts next: from the one at
    // place r on, then from the first, the first that is neither active,
    // done, held back nor finished; 0 when there is none.
    _dword NextByWalk(_dword r)
    {
        const std::vector<BTTask*> tasks = Tasks();
        for (size_t k = 0; k < tasks.size(); k++)
        {
            const BTTask& task = *tasks[(r + k) % tasks.size()];
            if (!mManager.IsActive(task) && task.mType != BTTask::_TYPE_DONE && task.mHeldUntil == 0 &&
                !task.Finished() && task.Progress() < 1.0f)
                return task.mID;
        }
        return 0;
    }

    // Finishes the first active task with the random source at seed; the
    // task started in its place.
    _dword FinishOneWith(unsigned seed)
    {
        const std::set<_dword> before = Active();
        srand(seed);
        mManager.FinishTask(*mManager.GetTask(*before.begin()));
        std::set<_dword> started;
        for (_dword id : Active())
            if (before.count(id) == 0)
                started.insert(id);
        EXPECT_LE(started.size(), 1u);
        return started.empty() ? 0 : *started.begin();
    }
};

// 300 tasks, 21 of them active; most are released (so the order drops their
// places), some done, some held back and let back in, some made downloads
// again as a failed check does. Every freed place then goes to the task the
// walk gives for the same random start.
TEST_F(BTActiveSetTest, AFreedPlaceGoesToTheTaskTheWalkOverEveryTaskGives)
{
    for (int i = 0; i < 300; i++)
        Create(i % 4 == 0 ? BTTask::_MODE_BACKGROUND : BTTask::_MODE_NORMAL);
    mManager.FillActiveTasks();
    ASSERT_EQ(21u, mManager.GetActiveNumber());
    std::vector<BTTask*> tasks = Tasks();
    for (size_t i = 0; i < tasks.size(); i++)
        if (i % 3 != 0)
        {
            ASSERT_TRUE(mManager.ReleaseTask(tasks[i]->mID));
        }
    tasks = Tasks();
    std::vector<BTTask*> held;
    for (size_t i = 0; i < tasks.size(); i++)
    {
        BTTask& task = *tasks[i];
        if (i % 7 == 1 && !mManager.IsActive(task))
            mManager.FinishTask(task);
        else if (i % 11 == 2 && mManager.IsActive(task))
        {
            mManager.HoldBack(task);
            held.push_back(&task);
        }
    }
    for (size_t i = 0; i < tasks.size(); i += 13)
    {
        if (tasks[i]->mType != BTTask::_TYPE_DONE)
            continue;
        mManager.MakeDownload(*tasks[i]);
        tasks[i]->mReceived = 0;
        tasks[i]->mProgress = 0.0f;
    }
    ASSERT_FALSE(held.empty());
    mManager.FillActiveTasks();
    ASSERT_EQ(21u, mManager.GetActiveNumber());

    for (unsigned seed = 1; mManager.GetWaitingNumber() > 0 && seed < 1000; seed++)
    {
        SCOPED_TRACE(seed);
        if (seed == 20)
        {
            _dword normal = 0, background = 0;
            mManager.OnSecondTick(held.front()->mHeldUntil, normal, background);
            EXPECT_EQ(0u, held.front()->mHeldUntil);
        }
        if (seed % 9 == 0)
        {
            ASSERT_TRUE(mManager.ReleaseTask(Tasks().back()->mID));
        }
        // Seeds far apart, so that the first numbers drawn spread over the
        // whole range.
        const unsigned spread = seed * 0x9E3779B9u;
        srand(spread);
        const _dword expected = NextByWalk(Math::RandomRange(mManager.GetTaskNumber()));
        EXPECT_EQ(expected, FinishOneWith(spread));
    }
    EXPECT_EQ(0u, NextByWalk(0)) << "the run ends with no task left to start";
    EXPECT_EQ(0u, mManager.GetWaitingNumber());
}

// A link that goes away leaves the tasks outside the active set too: one
// held back, one waiting for a place that a peer named a sharer, and one
// done that kept its sharers (activation is locked, so that none of them
// takes a place again); one given the link again after that loses it
// again.
TEST_F(BTActiveSetTest, ALostLinkLeavesTheTasksOutsideTheActiveSet)
{
    for (int i = 0; i < 22; i++)
        Create();
    mManager.FillActiveTasks();
    std::vector<BTTask*> tasks = Tasks();
    BTTask* waiting = nullptr;
    for (BTTask* task : tasks)
        if (!mManager.IsActive(*task))
            waiting = task;
    ASSERT_NE(nullptr, waiting);
    std::vector<BTTask*> active;
    for (BTTask* task : tasks)
        if (mManager.IsActive(*task))
            active.push_back(task);
    BTTask& heldBack = *active[0];
    BTTask& done = *active[1];
    BTTask& running = *active[2];
    for (BTTask* task : { &heldBack, &done, &running })
        task->AddSharer(1, _false, _false);
    running.AddSharer(2, _false, _false);
    mManager.AddSharer(*waiting, 1, _false, _false);
    mManager.SetActivationLocked(_true);
    mManager.HoldBack(heldBack);
    mManager.FinishTask(done);

    mManager.OnPeerLost(1);
    for (BTTask* task : { &heldBack, &done, waiting })
        EXPECT_EQ(0u, task->mSharers.Number()) << task->mID;
    ASSERT_EQ(1u, running.mSharers.Number());
    EXPECT_EQ(2u, running.mSharers[0]);

    ASSERT_FALSE(mManager.IsActive(*waiting));
    mManager.AddSharer(*waiting, 1, _false, _false);
    mManager.OnPeerLost(1);
    EXPECT_EQ(0u, waiting->mSharers.Number());
}

}
