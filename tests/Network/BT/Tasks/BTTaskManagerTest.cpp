// The task manager's own bookkeeping: tasks found by product and file name,
// pause requests against the references a task has and the chunk requests
// its end gives, and pending tasks activated only inside the active set, in
// its service order.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"
#include "tests/Network/BT/Support/RecordingTaskHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Tessik;

namespace
{

BTTask* Create(BTTaskManager& manager, const wchar_t* product, const wchar_t* file, _dword size = 0x100)
{
    return manager.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, product, file, size, nullptr);
}

// Names compare lower-cased within their product; a released task's name is
// free again; a second task under a name held keeps the first one found.
TEST(BTTaskNames, TasksAreFoundByProductAndFileWithoutRegardToCase)
{
    BTTest::RecordingTaskHost host;
    BTTaskManager manager(host);
    const _dword a = Create(manager, L"Product", L"Data\\A.bin")->mID;
    const _dword b = Create(manager, L"product", L"data\\b.bin")->mID;
    const _dword other = Create(manager, L"other", L"data\\a.bin")->mID;
    struct Lookup { const wchar_t* mProduct; const wchar_t* mFile; _dword mFound; } lookups[] = {
        { L"PRODUCT", L"data\\a.BIN", a }, { L"product", L"DATA\\B.BIN", b }, { L"Other", L"data\\A.bin", other },
        { L"product", L"data\\c.bin", 0 }, { L"none", L"data\\a.bin", 0 }, { L"product", L"data\\a.bin\\", 0 },
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(l.mFound, manager.FindTask(l.mProduct, l.mFile)) << l.mProduct << " " << l.mFile;

    const _dword twin = Create(manager, L"product", L"data\\a.bin")->mID;
    EXPECT_EQ(a, manager.FindTask(L"product", L"data\\a.bin")) << "the first one keeps the name";
    EXPECT_TRUE(manager.ReleaseTask(twin));
    EXPECT_EQ(a, manager.FindTask(L"product", L"data\\a.bin"));
    EXPECT_TRUE(manager.ReleaseTask(a));
    EXPECT_EQ(0u, manager.FindTask(L"product", L"data\\a.bin"));
    EXPECT_EQ(other, manager.FindTask(L"other", L"data\\a.bin"));
    const _dword again = Create(manager, L"product", L"data\\a.bin")->mID;
    EXPECT_EQ(again, manager.FindTask(L"product", L"data\\a.bin"));
}

// Each case starts a 0x90000-byte download held by a number of references
// with two sharers, then pauses ('P'), resumes ('R') or releases ('L') it;
// after each step the pause count, whether it is paused and the links given
// chunk requests by that step. Only the resume that ends a pause asks the
// sharers, at once.
TEST(BTTaskPause, PauseRequestsCountAgainstTheReferencesAndTheirEndAsksTheSharers)
{
    struct Step { char mOp; _dword mPauseCount; bool mPaused; std::set<_dword> mAsked; };
    struct Case { _dword mReferences; std::vector<Step> mSteps; } cases[] = {
        { 1, { { 'P', 1, true, {} }, { 'P', 1, true, {} }, { 'R', 0, false, { 1, 2 } }, { 'R', 0, false, {} } } },
        { 2, { { 'P', 1, false, {} }, { 'P', 2, true, {} }, { 'P', 2, true, {} }, { 'R', 1, false, { 1, 2 } } } },
        { 2, { { 'P', 1, false, {} }, { 'P', 2, true, {} }, { 'L', 1, true, {} }, { 'R', 0, false, { 1, 2 } } } },
        { 3, { { 'P', 1, false, {} }, { 'R', 0, false, {} } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mReferences);
        BTTest::RecordingTaskHost host;
        BTTaskManager manager(host);
        BTTask& task = *Create(manager, L"product", L"file", 0x90000);
        task.mRefCount = c.mReferences;
        manager.StartTask(task);
        for (_dword link : { 1u, 2u })
        {
            host.AddLink(link);
            task.AddSharer(link, _false, _false);
        }
        for (const Step& step : c.mSteps)
        {
            SCOPED_TRACE(step.mOp);
            host.mChunkRequests.clear();
            if (step.mOp == 'P')
                EXPECT_TRUE(manager.PauseTask(task.mID));
            else if (step.mOp == 'R')
                EXPECT_TRUE(manager.ResumeTask(task.mID));
            else
                EXPECT_TRUE(manager.ReleaseTask(task.mID));
            EXPECT_EQ(step.mPauseCount, task.mPauseCount);
            EXPECT_EQ(step.mPaused, task.Paused() != 0);
            std::set<_dword> asked;
            for (const BTTest::RecordingTaskHost::ChunkRequest& request : host.mChunkRequests)
                asked.insert(request.mConnection);
            EXPECT_EQ(step.mAsked, asked);
        }
    }
    BTTest::RecordingTaskHost host;
    BTTaskManager manager(host);
    EXPECT_FALSE(manager.PauseTask(7));
    EXPECT_FALSE(manager.ResumeTask(7));
}

class BTActivationTest : public BTTest::BTPeerClientFixture
{
protected:
    // The task ids of the activation callbacks so far, in their order.
    std::vector<_dword> Activated()
    {
        std::vector<_dword> ids;
        for (const std::wstring& event : Log().mEvents)
            if (event.compare(0, 10, L"activated ") == 0)
                ids.push_back((_dword) std::stoul(event.substr(event.find_last_of(L' ') + 1)));
        return ids;
    }
};

// With activation locked, held tasks stay pending; unlocked, the active set
// fills to its limit (20 + 1 without outgoing links) and only its tasks are
// activated, in its service order; the others wait for room in it.
TEST_F(BTActivationTest, PendingTasksAreActivatedInTheActiveSetsServiceOrder)
{
    mClient->SetOptions(1, 1, 1);
    mClient->LockTaskActivation();
    const _dword _TASKS = 25;
    for (_dword i = 0; i < _TASKS; i++)
    {
        const std::wstring name = L"vkgamemain\\held" + std::to_wstring(i) + L".bin";
        const MD5Code hash = FileHash(name.c_str(), 0x100);
        ASSERT_NE(0u, mClient->DownloadFile(name.c_str(), &hash, 0x100, BTTask::_MODE_NORMAL, nullptr));
    }
    ASSERT_TRUE(WaitForUpdates(3));
    {
        ScopedLock lock(Lock());
        EXPECT_TRUE(Activated().empty()) << "locked";
        EXPECT_EQ(_TASKS, mClient->GetTaskManager().GetPendingNumber());
    }
    const _dword active = mClient->UnlockTaskActivation();
    EXPECT_EQ(21u, active);
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return Activated().size() == active; }));
    ASSERT_TRUE(WaitForUpdates(3));
    ScopedLock lock(Lock());
    EXPECT_EQ(active, Activated().size()) << "the rest wait outside the active set";
    EXPECT_EQ(_TASKS - active, mClient->GetTaskManager().GetPendingNumber());
    Array<BTTask*> order;
    mClient->GetTaskManager().CollectActiveTasks(order);
    std::vector<_dword> service;
    for (_dword i = 0; i < order.Number(); i++)
        service.push_back(order[i]->mID);
    EXPECT_EQ(service, Activated());
}

}
