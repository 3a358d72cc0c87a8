// Tessik::AsyncIOManager: moves checksum checks of streams and positioned file
// writes off the caller's thread onto one worker (a Tessik::Thread started
// with the first job, passing every 10 ms and at once when a job is queued).
// A worker that ran jobs passes every millisecond until it has had none for
// _QUICK_PASSES_MS: jobs that follow each other closely (a download's check,
// then its store) begin within a millisecond without a wake-up call each.
// The caller owns a 32-bit completion flag, sets it to
// IResourceManager::_ASYNC_PENDING before queuing and polls it; the worker
// writes it only with an interlocked exchange.
//
// Thread-safety: every public call may come from any thread. The queue lock is
// held only to append, copy or remove a record, never while a job runs.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Common/Threads/Thread.h"

namespace Tessik
{

class ByteBuffer;
class File;
class IDataStream;

class AsyncIOManager
{
public:
    enum
    {
        _WORKER_INTERVAL = 10,
        _QUICK_INTERVAL = 1,      // ms between passes while jobs keep coming
        _QUICK_PASSES_MS = 10,    // ... until none came for this long (engine clock)
    };

    // Nothing runs until the first job is queued.
    AsyncIOManager();
    // Stops the worker after its pass, performs every write still queued on
    // this thread and drops the checks still queued.
    ~AsyncIOManager();

    AsyncIOManager(const AsyncIOManager&) = delete;
    AsyncIOManager& operator=(const AsyncIOManager&) = delete;

    // Queues a check of stream against the 16 bytes of checksum (copied). The
    // stream must stay alive until the flag is set.
    void AsyncCheckResource(const MD5Code* checksum, IDataStream* stream, volatile _dword* flag, _bool withName);
    // Queues a write of part 1 (length1 bytes) and part 2 (length2 bytes)
    // directly behind it at offset of file. The parts are shared blocks
    // (Memory::CreateBuffer) or null; the queue takes over the caller's
    // reference on each and releases it once written, so the caller must not
    // touch them afterwards. The flag (may be null) becomes 1 when both parts
    // were written, 2 when a write failed. pending (may be null) is lowered by
    // one with an interlocked decrement when the record is done; file must stay
    // open until then.
    void AsyncWriteResource(File* file, volatile _dword* flag, _dword offset, void* part1, _dword length1,
                            void* part2, _dword length2, volatile long* pending);
    // Performs on the calling thread every queued write of file and waits for
    // one of them that the worker is writing, so that afterwards nothing of
    // file is queued or in progress. The caller must not hold a lock the
    // worker's jobs take.
    void CompleteWrites(File* file);

    // The check routine: reads stream whole (unpacked when withName is set),
    // digests it (after the lower-cased name with its terminator when withName
    // is set) and compares with checksum. Returns 1 on a match, 2 on a
    // mismatch or a failed read (logging a mismatch), and stores the result in
    // flag when one is given.
    static _dword CheckResource(volatile _dword* flag, IDataStream* stream, const MD5Code* checksum,
                                _bool withName);
    // Writes value into flag with an interlocked exchange; null is ignored.
    static void SetFlag(volatile _dword* flag, _dword value);

    // 1 while the worker passes every _QUICK_INTERVAL: a job queued then is
    // not signalled to it. Any thread.
    _bool IsWorkerQuick() const { return mQuick != 0; }

    // Test programs only: while error is not 0, every queued write fails as
    // the system fails a write with that error (a full disk, for instance);
    // 0 lets writes reach the file again. Any thread.
    static void SimulateWriteError(_dword error);

private:
    // The bytes a check digests: an unpacked memory stream's own bytes, lent,
    // else the stream read whole into bytes; 0 when the read fails.
    static _bool ReadForCheck(IDataStream& stream, _bool decompress, ByteBuffer& bytes);

    struct CheckRecord
    {
        IDataStream* mStream;
        volatile _dword* mFlag;
        MD5Code mChecksum;
        _dword mWithName;
    };

    struct WriteRecord
    {
        File* mFile;
        volatile _dword* mFlag;
        _dword mOffset;
        void* mPart1;
        _dword mLength1;
        void* mPart2;
        _dword mLength2;
        volatile long* mPending;
    };

    static int Process(_dword user, _dword argument);
    // Starts the worker with the first job; later jobs wake it unless it
    // passes quickly.
    void WakeWorker();
    // The worker's pace after a pass that ran done jobs: quick while jobs
    // keep coming, else its regular interval. A queue found not empty after
    // leaving the quick pace keeps it, so that no job waits for a wake-up
    // that its producer left out.
    void SetPace(_dword done);
    _bool HasQueuedJobs();
    // Each returns how many records it performed.
    _dword ProcessCheckQueue();
    _dword ProcessWriteQueue();
    // Takes the oldest check record out of the queue; 0 when it is empty.
    _bool TakeCheck(CheckRecord& record);
    // Takes the oldest write record, or the oldest of file when file is not
    // null; 0 when there is none.
    _bool TakeWrite(File* file, WriteRecord& record);
    // A failed write notes its system error with its flag (DiskSpace) before
    // the flag is set.
    static void PerformWrite(const WriteRecord& record);
    // Writes and releases part; 0 with the system error in error.
    static _bool WritePart(File* file, void* part, _dword length, _dword& error);

    CriticalSection mLock;
    // Held while a write record runs, so that CompleteWrites can wait for it.
    CriticalSection mWriteLock;
    Thread mWorker;
    Queue<CheckRecord> mCheckQueue;
    Queue<WriteRecord> mAsyncWriteQueue;
    // Set and read with interlocked operations: the worker's pace.
    volatile long mQuick;
    // Engine time of the worker's last pass that ran a job (worker only).
    _dword mLastJobTime;
};

}
