// Tessik::BTTaskManager: the tasks of one BT session by id, and by product
// and file name, and the scheduling of downloads: the active set and its
// limits, which chunk of which task each peer link is asked for, accepting
// received pieces, the tasks' one-second step and lost links, and the
// completion of finished files: checked and stored on the asynchronous I/O
// thread, polled every update. Used under the network manager's lock; the
// chunk lock guards the chunk lists, sharers and counters while pieces are
// taken and requests made; the lists lock guards the check and store lists.
#pragma once

#include "Common/Array.h"
#include "Common/Pool.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Monitor/BTMonitorRows.h"
#include "Source/Network/BT/Peers/BTBadDataCount.h"
#include "Source/Network/BT/Peers/IBTPeerDemand.h"
#include "Source/Network/BT/Tasks/BTSpaceWait.h"
#include "Source/Network/BT/Tasks/BTTask.h"
#include "Source/Network/BT/Tasks/BTTaskNameMap.h"
#include "Source/Network/BT/Tasks/BTTaskOrder.h"

namespace Tessik
{

class IBTTaskHost;
struct BTPeerLink;

class BTTaskManager : public IBTPeerDemand
{
public:
    enum
    {
        _POOL_SIZE = 65536,
        _MIN_ACTIVE_LIMIT = 20,
        _REQUEST_WINDOW = 0x40000,
        _ENDGAME_SCAN_START = 16,
        // A chunk its links take at least this long over may be asked again
        // of a link that delivers it in half their time, before its endgame
        // delay ends.
        _EARLY_REASK_MS = 500,
        // A task whose file cannot be given a stream waits this long before
        // it is started again.
        _HOLD_BACK_MS = 60000,
        // The files of the active tasks together; one task larger than this
        // still runs when it is the only one.
        _MAX_ACTIVE_BYTES = 0x20000000,
        // Stores of one downloaded file tried before it is downloaded again.
        _STORE_ATTEMPTS = 2,
        // Pending tasks are activated for at most this long per update.
        _ACTIVATION_SLICE_MS = 20,
        _FLUSH_SLEEP_MS = 100,
        // A download that has had sources and taken no byte for this long is
        // named in the trace.
        _STALL_REPORT_MS = 60000,
    };

    explicit BTTaskManager(IBTTaskHost& host);
    // Destroys every task.
    ~BTTaskManager();

    BTTaskManager(const BTTaskManager&) = delete;
    BTTaskManager& operator=(const BTTaskManager&) = delete;

    // A new task in a free slot (its id), or null when all 65535 are used;
    // FindTask finds it by product and file unless a task of that name is
    // held already.
    BTTask* CreateTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size,
                       const MD5Code* hash);
    // The id of the task for product and file (compared lower-cased), 0 none.
    _dword FindTask(StringPtr product, StringPtr file) const { return mNameMap.Find(product, file); }
    // The task of id, or null.
    BTTask* GetTask(_dword id);
    // The task is done: progress 1.0, type done, every byte received; it
    // leaves the active set, which is filled again.
    void FinishTask(BTTask& task);
    // The task is a download (again, when it was done: it waits for a place
    // in the active set then).
    void MakeDownload(BTTask& task);
    // The link of connection holds task's file (ignored after a bad file
    // unless force); lan counts it as a LAN sharer.
    void AddSharer(BTTask& task, _dword connection, _bool lan, _bool force);
    // FinishTask for the task of id; 0 when there is none.
    _bool FinishTaskById(_dword id);
    // Drops one reference of the task of id, destroying it with the last one;
    // 0 when there is no such task.
    _bool ReleaseTask(_dword id);
    // One more pause request for the task of id, while fewer are in force
    // than it has references (it is then paused); 0 when there is no such
    // task.
    _bool PauseTask(_dword id);
    // One pause request less for the task of id; when that ends its pause,
    // every link that holds its file is given chunk requests at once. 0 when
    // there is no such task.
    _bool ResumeTask(_dword id);
    // Every byte of task is in: the file is checked before it is stored;
    // an empty file is stored at once.
    void CompleteDownload(BTTask& task);
    // Checks task's file on the I/O thread against its manifest content
    // checksum, else its named checksum; a file without either fails.
    void VerifyTask(BTTask& task);
    // Stores task's file into storage on the I/O thread (an empty file at
    // once); a store that cannot begin fails at once.
    void StoreTask(BTTask& task);
    // Every update: stored files are finished and handed to the host, failed
    // stores tried again or the file downloaded again; a store that failed
    // for want of disk space keeps its file and holds its product's downloads
    // until a later try stores it; checked files go to storage, bad ones are
    // downloaded again while somebody holds them and their senders are
    // counted.
    void ProcessCompletions();
    // Between updates, while traffic is handled: ProcessCompletions once the
    // I/O thread finished a check or a store, so that a stored file frees its
    // place at once.
    void TakeFinishedCompletions();
    // At shutdown: processes completions until no check or store is left.
    void FlushCompletions();
    // Checks and stores waiting.
    _dword GetCompletionNumber();
    // 1 while task's file waits on the store list (its store queued,
    // running, or done and not yet taken by an update).
    _bool IsStoring(const BTTask& task);
    // Files whose store waits for disk space (kept in memory meanwhile).
    _dword GetSpaceWaitNumber();
    // Failed files that the peer at address sent together with others and
    // that no passed file cleared since.
    _dword GetBadDataCount(const Address& address) const { return mBadData.GetFailures(address); }
    // Pending tasks (held for activation).
    _dword GetPendingNumber() const { return mPendingCount; }
    // Holds task for activation by the next update.
    void MarkPending(BTTask& task);
    // task is activated: it is no longer pending.
    void ClearPending(BTTask& task);
    // Appends the active tasks that wait for activation, in service order.
    void CollectPendingActiveTasks(Array<BTTask*>& tasks) const;
    // The monitor window's task rows: one per active download that is not
    // finished, "[N]" normal ones appended, "[B]" background ones at the top.
    void FillMonitorList(Array<BTMonitorRows::Row>& rows) const;

    // Appends every task held, in the order of their creation.
    void CollectTasks(Array<BTTask*>& tasks) const;
    // Appends the active tasks in their service order.
    void CollectActiveTasks(Array<BTTask*>& tasks) const;
    // Tasks held.
    _dword GetTaskNumber() const override { return mTasks.Number() - 1; }
    // The downloads that are not done, counted by mode (background is mode
    // 1, every other mode normal).
    void CountDownloads(_dword& normal, _dword& background) const;
    // Tasks that wait for a place in the active set: neither active, done
    // nor held back.
    _dword GetWaitingNumber() const { return mOrder.GetWaitingNumber(); }

    // The active set: at most max(20, 2 x outgoing links) + 1 tasks run.
    _dword GetActiveLimit();
    _dword GetActiveNumber() const { return mActiveTasks.Number(); }
    _dword GetActiveBytes() const { return mActiveBytes; }
    _bool IsActive(const BTTask& task) const { return mActiveTasks.Contains(task.mID); }
    // Makes task active (a tracker request goes out, its chunk list starts)
    // unless it is active, or its file would pass the active bytes while
    // other tasks run.
    void StartTask(BTTask& task);
    // StartTask while the active set is within its limit.
    void TryStartTask(BTTask& task);
    // Starts waiting tasks that are not finished, in the order of their
    // creation from the task at a random position on, then from the first,
    // until the set passes its limit; nothing while activation is locked.
    // Done and active tasks are not walked, so a start costs the same
    // however many tasks are held.
    void FillActiveTasks();
    // Locks or unlocks task activation; unlocking fills the active set.
    void SetActivationLocked(_bool locked);

    // Gives the peer link of connection chunk requests while less is asked
    // of it than its rate delivers within a short horizon (256 KiB while not
    // measured). A file that failed its check is asked of one link at a
    // time: the most suspect sharer first.
    void RequestChunks(_dword connection);
    // 1 when a piece from the link of connection at offset would fill a
    // chunk of task that waits for it.
    _bool AwaitsPiece(const BTTask& task, _dword connection, _dword offset);
    // Takes a received piece into task from the link of connection: 1 when
    // accepted; a completed file goes to the host.
    _bool OnChunkData(BTTask& task, _dword connection, const _byte* data, _dword offset, _dword length);
    // Takes task out of the active set for a while: its file could not be
    // given a stream.
    void HoldBack(BTTask& task);
    // Every second: counts the running downloads, moves each task's step on
    // and asks the tracker again where due; held-back tasks come back.
    void OnSecondTick(_dword now, _dword& normal, _dword& background);
    // The link of connection is gone: it leaves every task, and the chunks it
    // was asked for are free again; a running download left without sharers
    // asks the tracker, and one it served asks again at its next re-ask.
    // Only the active tasks and the others that hold links are walked.
    void OnPeerLost(_dword connection);
    // 1 when an active task that is not pending has one of the connections
    // among its sharers.
    _bool IsWantedPeer(const Array<_dword>& connections) const override;

private:
    _dword RequestOnce(_dword connection, BTPeerLink& link);
    _bool PickCurrent(_dword connection, BTPeerLink& link, _dword now, BTTask*& task, _dword& index);
    _bool PickActive(_dword connection, _dword now, BTTask*& task, _dword& index, _bool& endgame);
    _bool PickEarlyReask(_dword connection, BTTask*& task, _dword& index);
    _bool MayAskAgain(const BTChunk& chunk, _dword connection) const;
    _dword RequestersWaitMs(const BTChunk& chunk);
    _dword RequestChunk(_dword connection, BTPeerLink& link, BTTask& task, _dword index, _dword now);
    _bool MayAsk(const BTTask& task, _dword connection);
    _dword MostSuspectSharer(const BTTask& task);
    _dword CountRefetchesFrom(_dword connection, const BTTask& except) const;
    void ChooseSource(BTTask& task, _dword connection);
    void Deactivate(BTTask& task);
    // Marks task as waiting while it is neither active, done nor held back.
    void UpdateWaiting(const BTTask& task);
    void StartWaiting(_dword from, _dword until, _dword limit);
    void ReturnHeldBack(_dword now);
    void WatchForStall(BTTask& task, _dword now);
    // Lost links: notes a task outside the active set that holds some, and
    // takes a lost one out of the noted tasks.
    void NoteIdleLinks(const BTTask& task);
    void ForgetIdleLink(_dword connection, _bool lan);
    _bool HasFinishedCompletion();
    void ProcessStoreList();
    void ProcessCheckList();
    void OnStored(BTTask& task);
    void OnStoreFailed(BTTask& task);
    void OnBadFile(BTTask& task);
    void OnUnverifiable(BTTask& task);
    void DropCompletionReference(BTTask& task);
    void RestartFile(BTTask& task);
    // Space waits: a file that waits for disk space, the stores due again,
    // the end of a product's wait, and the chunk requests that go out
    // again once it ended.
    void WaitForSpace(BTTask& task);
    void RetryStoresForSpace();
    void EndSpaceWait(const BTTask& task);
    void ResumeRequests(StringPtr product);
    void CountBadSenders(BTTask& task);

    IBTTaskHost& mHost;
    Pool<BTTask*> mTasks;
    Pool<BTTask*> mActiveTasks;
    _dword mActiveBytes;
    CriticalSection mChunkLock;
    _bool mActivationLocked;
    _dword mPendingCount;
    CriticalSection mListsLock;
    Array<BTTask*> mCheckList;
    Array<BTTask*> mStoreList;
    BTSpaceWait mSpaceWait;
    // Products whose space wait ended in this pass of the completions.
    Array<String> mResumedProducts;
    BTBadDataCount mBadData;
    BTTaskNameMap mNameMap;
    BTTaskOrder mOrder;
    // Ids of the tasks held back (a superset: an id whose task was released
    // or is no longer held is dropped when the tick next looks at it).
    Array<_dword> mHeldBack;
    // Ids of tasks outside the active set that may hold a link as a sharer,
    // a requester of a chunk or the one source of a refetch (a superset: a
    // released task's id is dropped at the next lost link, so that releases
    // cost nothing here).
    Array<_dword> mIdleLinks;
};

}
