/*
 * Runs checksum checks and file writes from two queues on one worker thread and reports each
 * result through the caller's flag. Producers queue a record under mLock and then wake the worker,
 * which is created with the first job; each pass of Process empties the checks, then the writes,
 * and sets the pace of the next. mWriteLock covers taking a write and performing it, so
 * CompleteWrites can finish a file's writes on the caller's thread. Where both locks are needed,
 * mWriteLock is taken before mLock.
 */
#include "Source/Storage/AsyncIO/AsyncIOManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Names/ArchiveNames.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// The system error that every queued write fails with while a test asks so.
volatile LONG sSimulatedError = 0;

}

AsyncIOManager::AsyncIOManager()
    : mLock(_true), mWriteLock(_true), mCheckQueue(20, 10), mAsyncWriteQueue(20, 10), mQuick(0), mLastJobTime(0)
{
}

AsyncIOManager::~AsyncIOManager()
{
    // The worker is closed first so that no pass runs beside this one. Writes still queued are
    // then carried out here, while checks still queued are dropped without touching their flags.
    mWorker.Close();
    ProcessWriteQueue();
    TESSIK_ASSERT( mAsyncWriteQueue.Number( ) == 0 );
    mCheckQueue.Clear();
    mAsyncWriteQueue.Clear();
}

void AsyncIOManager::AsyncCheckResource(const MD5Code* checksum, IDataStream* stream, volatile _dword* flag,
                                        _bool withName)
{
    // The checksum is copied, so the caller's may go at once; stream and flag are kept as bare
    // pointers and must live until the check is done.
    CheckRecord record = { stream, flag, checksum != _null ? *checksum : MD5Code(), (_dword) withName };
    {
        ScopedLock lock(mLock);
        mCheckQueue.Enqueue(record);
    }
    WakeWorker();
}

void AsyncIOManager::AsyncWriteResource(File* file, volatile _dword* flag, _dword offset, void* part1,
                                        _dword length1, void* part2, _dword length2, volatile long* pending)
{
    // The parts pass to the queue with this record: WritePart releases each one after its turn,
    // written or not. The file must stay open until then.
    const WriteRecord record = { file, flag, offset, part1, length1, part2, length2, pending };
    {
        ScopedLock lock(mLock);
        mAsyncWriteQueue.Enqueue(record);
    }
    WakeWorker();
}

void AsyncIOManager::CompleteWrites(File* file)
{
    // Held over the whole loop. A write the worker has already taken is finished before this lock
    // is gained, so on return no write queued earlier for this file is waiting or half done.
    ScopedLock running(mWriteLock);
    WriteRecord record;
    while (TakeWrite(file, record))
        PerformWrite(record);
}

// A downloaded file is checked where it lies, not copied first.
_bool AsyncIOManager::ReadForCheck(IDataStream& stream, _bool decompress, ByteBuffer& bytes)
{
    const void* data = stream.GetBuffer();
    if (data != _null && !Compression::IsCompressed(data, stream.GetSize()))
    {
        bytes.Refer(data, stream.GetSize());
        return _true;
    }
    return stream.ReadAll(bytes, decompress);
}

_dword AsyncIOManager::CheckResource(volatile _dword* flag, IDataStream* stream, const MD5Code* checksum,
                                     _bool withName)
{
    ByteBuffer bytes;
    // withName also serves as the decompress argument: a named check hashes the unpacked bytes, a
    // plain one the bytes as stored.
    if (!ReadForCheck(*stream, withName, bytes))
    {
        SetFlag(flag, IResourceManager::_ASYNC_DONE_FALSE);
        return IResourceManager::_ASYNC_DONE_FALSE;
    }
    MD5Code digest;
    if (withName)
    {
        const String name(stream->GetName(), ArchiveNames::_NAME_BUFFER_SIZE - 1);
        MD5::ComputeNamed(name, bytes.GetData(), bytes.GetSize(), digest);
    }
    else
    {
        MD5::Compute(bytes.GetData(), bytes.GetSize(), digest);
    }
    // Without a checksum the digest is compared with a default MD5Code, so a null does not mean
    // that the check is skipped.
    const MD5Code expected = checksum != _null ? *checksum : MD5Code();
    if (digest != expected)
    {
        Trace::PrintError(L"[RM] Check Resource Failed At Checksum : %s\r\n", TraceText(stream->GetName()).Get());
        SetFlag(flag, IResourceManager::_ASYNC_DONE_FALSE);
        return IResourceManager::_ASYNC_DONE_FALSE;
    }
    SetFlag(flag, IResourceManager::_ASYNC_DONE_TRUE);
    return IResourceManager::_ASYNC_DONE_TRUE;
}

void AsyncIOManager::SetFlag(volatile _dword* flag, _dword value)
{
    // The interlocked store is also a memory barrier: a thread that sees the new value also sees
    // the work done before it.
    if (flag != _null)
        ::InterlockedExchange((volatile LONG*) flag, (LONG) value);
}

int AsyncIOManager::Process(_dword user, _dword)
{
    AsyncIOManager* manager = (AsyncIOManager*) user;
    const _dword checks = manager->ProcessCheckQueue();
    manager->SetPace(checks + manager->ProcessWriteQueue());
    return 1;
}

void AsyncIOManager::SetPace(_dword done)
{
    const _dword now = Clock::GetTickCount();
    if (done > 0)
        mLastJobTime = now;
    // The unsigned difference survives the wrap of the tick count: a last job at 0xFFFFFFF0 and
    // now at 0x10 give 32 ms.
    _bool quick = now - mLastJobTime < (_dword) _QUICK_PASSES_MS;
    // The producer reads the flag after queuing: once it is down, either the
    // queue below shows the job or its producer wakes the worker.
    ::InterlockedExchange(&mQuick, quick ? 1 : 0);
    if (!quick && HasQueuedJobs())
    {
        quick = _true;
        ::InterlockedExchange(&mQuick, 1);
    }
    mWorker.SetInterval(quick ? _QUICK_INTERVAL : _WORKER_INTERVAL);
}

_bool AsyncIOManager::HasQueuedJobs()
{
    ScopedLock lock(mLock);
    return mCheckQueue.Number() + mAsyncWriteQueue.Number() > 0;
}

// A job queued while the worker sleeps its regular interval begins at once:
// a download's check and its store, one after the other, each wait for no
// interval.
void AsyncIOManager::WakeWorker()
{
    // Exchanging 0 for 0 changes nothing; it is an atomic read with a full barrier, which keeps it
    // behind the queuing done just before. A worker at its quick pace finds the job by itself.
    if (::InterlockedCompareExchange(&mQuick, 0, 0) != 0)
        return;
    // Held across the test and the creation, so two producers with a first job cannot both create
    // the worker.
    ScopedLock lock(mLock);
    if (mWorker.GetThreadHandle() != _null)
        return mWorker.Wake();
    if (mWorker.Create(_WORKER_INTERVAL))
        mWorker.AddUpdateFunc(Process, (_dword) this, 0);
}

_dword AsyncIOManager::ProcessCheckQueue()
{
    _dword number;
    {
        ScopedLock lock(mLock);
        // The count taken here bounds the pass: checks queued while it runs wait for the next one,
        // so a steady flow of them cannot keep the writes from their turn.
        number = mCheckQueue.Number();
    }
    CheckRecord record;
    _dword done = 0;
    for (; done < number && TakeCheck(record); done++)
        CheckResource(record.mFlag, record.mStream, &record.mChecksum, record.mWithName);
    return done;
}

_dword AsyncIOManager::ProcessWriteQueue()
{
    _dword number;
    {
        ScopedLock lock(mLock);
        number = mAsyncWriteQueue.Number();
    }
    _dword done = 0;
    for (; done < number; done++)
    {
        // Taken anew for each record, so CompleteWrites can step in between two writes, and taken
        // before TakeWrite, so no record is off the queue but unwritten while another thread holds
        // this lock.
        ScopedLock running(mWriteLock);
        WriteRecord record;
        if (!TakeWrite(_null, record))
            break;
        PerformWrite(record);
    }
    return done;
}

_bool AsyncIOManager::TakeCheck(CheckRecord& record)
{
    ScopedLock lock(mLock);
    if (mCheckQueue.Number() == 0)
        return _false;
    record = mCheckQueue.Front();
    mCheckQueue.Dequeue();
    return _true;
}

_bool AsyncIOManager::TakeWrite(File* file, WriteRecord& record)
{
    ScopedLock lock(mLock);
    const _dword number = mAsyncWriteQueue.Number();
    _bool found = _false;
    // Every record passes the front once; the others go back in their order.
    for (_dword i = 0; i < number; i++)
    {
        const WriteRecord front = mAsyncWriteQueue.Front();
        mAsyncWriteQueue.Dequeue();
        // With a file, the loop goes on after the find, since stopping early would leave the queue
        // rotated. From A1, B1, A2 a call for B moves A1 back, takes B1 and moves A2 back, leaving
        // A1, A2. With a null file the front is taken at once and nothing has moved.
        if (!found && (file == _null || front.mFile == file))
        {
            record = front;
            found = _true;
            if (file == _null)
                break;
            continue;
        }
        mAsyncWriteQueue.Enqueue(front);
    }
    return found;
}

void AsyncIOManager::PerformWrite(const WriteRecord& record)
{
    _dword error = 0;
    _bool written = record.mFile->Seek(record.mOffset);
    if (!written)
        error = ::GetLastError();
    // WritePart stands left of the && so that it runs, and releases its part, even after a
    // failure; the null file then tells it not to write. The && keeps the failure, because a null
    // part reports success.
    written = WritePart(written ? record.mFile : _null, record.mPart1, record.mLength1, error) && written;
    written = WritePart(written ? record.mFile : _null, record.mPart2, record.mLength2, error) && written;
    if (!written)
        DiskSpace::NoteFailure(record.mFlag, error);
    SetFlag(record.mFlag, written ? IResourceManager::_ASYNC_DONE_TRUE : IResourceManager::_ASYNC_DONE_FALSE);
    // Counted down after the flag is set, so whoever sees the count reach 0 finds the flags of
    // those writes already settled.
    if (record.mPending != _null)
        ::InterlockedDecrement(record.mPending);
}

// A value other than 0 makes later parts fail with that error without reaching the file; 0 lets
// writes through again.
void AsyncIOManager::SimulateWriteError(_dword error)
{
    ::InterlockedExchange(&sSimulatedError, (LONG) error);
}

_bool AsyncIOManager::WritePart(File* file, void* part, _dword length, _dword& error)
{
    if (part == _null)
        return _true;
    // Read once, so the value tested and the error reported are the same even if another thread
    // changes it meanwhile.
    const _dword simulated = (_dword) sSimulatedError;
    _bool written = _false;
    if (file != _null && simulated != 0)
        error = simulated;
    else if (file != _null)
    {
        written = file->Write(part, length);
        // Fetched before the buffer is released, as a later system call could replace the thread's
        // last error.
        if (!written)
            error = ::GetLastError();
    }
    Memory::ReleaseBuffer(part);
    return written;
}

}
