// Tessik::PackArchive: one pack file (".qlp", see PackFormat.h) as an archive.
// The whole directory is kept in memory; reads go through PackStream; new
// records go first-fit into free space or at the end; deleted records become
// free blocks merged with their neighbours; closing after a change appends the
// dictionary and trailer. Writes given a completion flag are queued on the
// asynchronous I/O manager and written through a second handle.
//
// Thread-safety: slots 5 to 9 and the streams' positioned I/O run under the
// storage lock; slots 1 to 4 take no lock. The asynchronous writer touches only
// its queued bytes and the write handle, never the directory.
#pragma once

#include "Source/Common/Files/File.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Archives/DataArchive.h"
#include "Source/Storage/Pack/PackDirectory.h"

namespace Tessik
{

class AsyncIOManager;
class PackSource;

class PackArchive : public DataArchive
{
public:
    // async (may be null: every write is then synchronous) queues the writes
    // that are given a completion flag.
    PackArchive(CriticalSection& storageLock, AsyncIOManager* async);
    // Closes the pack (completing its queued writes and writing the
    // dictionary after a change), then its handles.
    ~PackArchive() override;

    // Creates or truncates the file path (folders made) with a bare header.
    _bool CreateArchive(StringPtr path, StringPtr logicName);
    // Opens an existing pack in [startOffset, endOffset) of path (0, 0: the
    // whole file), read-write or else read-only (logged), and loads the
    // directory from the dictionary or by scanning the records. A file that
    // is refused (no pack header, an extent outside it) is never written,
    // not even when the archive is destroyed.
    _bool OpenArchive(StringPtr path, StringPtr logicName, _dword startOffset, _dword endOffset);
    // The same on the whole file for reading only: nothing is ever written,
    // so a pack that holds no record is not cut either.
    _bool OpenArchiveReadOnly(StringPtr path, StringPtr logicName);

    // The largest file that loading maps whole (default: no bound); larger
    // packs are read with plain reads. Tests pass 0 to force the reads.
    static void SetMappingLimit(_dword bytes);
    // The size the file may not grow beyond (default 4 GiB - 1, the reach of
    // the format's offsets); a record that would end past it is refused.
    void SetSizeLimit(_dword bytes) { mSizeLimit = bytes; }
    _bool IsReadOnly() const { return mReadOnly; }

    _dword GetType() override;
    _dword GetResourceNumber() override;
    IDataStream* OpenResource(const _char* name) override;
    // Replaces the resource; with a flag the record is queued (never splitting
    // a free block) and the flag ends as 1, or 2 when the write failed.
    // Refused on a read-only pack and on a pack inside a larger file.
    _bool WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                        volatile _dword* flag) override;
    // WriteResource of data that is a shared block: a queued record holds a
    // reference on it instead of a copy, so the caller may drop its own
    // reference at once.
    _bool WriteSharedResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                              volatile _dword* flag);
    _bool DeleteResource(const _char* name) override;
    // From the directory: S and the stored checksum; no file access.
    _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) override;
    // Every entry in name order; the callback's answer is ignored.
    _dword EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress) override;

private:
    // Where a record goes: its offset and L, and the free block it takes.
    struct Placement
    {
        _dword mOffset;
        _dword mLength;
        _dword mFreeIndex;
        _bool mSplit;
    };

    // What a rewrite needs to put the old record back when the new one fails.
    struct Rewrite
    {
        PackEntry mEntry;
        String mName;
        Array<PackFreeBlock> mFreeBlocks;
        _dword mAppendOffset;
    };

    // Loading.
    _bool OpenWithFiles(StringPtr path, StringPtr logicName, _dword startOffset, _dword endOffset, _bool readOnly);
    _bool OpenFiles(StringPtr path);
    _bool OpenReadOnlyFile(StringPtr path);
    _bool LoadDirectory(StringPtr path);
    void LoadFrom(PackSource& source, _qword packSize);
    _bool ReadDictionary(PackSource& source, _qword packSize);
    _bool ReadDictionaryItems(const ByteBuffer& data, _dword recordsEnd);
    void ScanRecords(PackSource& source, _qword packSize);
    void ScanLiveRecord(PackSource& source, _qword offset, _dword length);

    // Changing.
    _bool IsWritable() const;
    _bool MarkChanged();
    void ResetPack();
    _bool RewriteRecord(const PackEntry& entry, StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                        volatile _dword* flag);
    // Writes (or queues) a new record and adds its entry; used (may be null)
    // gets the placement once one was chosen.
    _bool WriteRecord(StringPtr name, const void* data, _dword size, const MD5Code& checksum, _bool reuse,
                      volatile _dword* flag, Placement* used = _null);
    _bool PlaceRecord(_qword length, _bool reuse, _bool split, Placement& placement) const;
    _bool WriteSynchronous(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                           const Placement& placement);
    _bool WriteZeros(_dword size);
    _bool QueueRecord(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                      const Placement& placement, volatile _dword* flag);
    _bool QueueLentRecord(StringPtr name, const void* data, _dword size, const MD5Code& checksum,
                          const Placement& placement, volatile _dword* flag);
    void CommitPlacement(const Placement& placement, _dword recordBytes);
    void UndoPlacement(const Placement& placement);
    _bool DeleteRecord(const PackEntry& entry, _bool resetWhenEmpty);
    void MergeFree(_dword index);
    void RestoreRewrite(const Rewrite& rewrite);
    _bool WriteHead(_dword offset, _dword tag, _dword length);
    void CompleteQueuedWrites();
    void ClosePack();
    _bool WriteDictionary();
    void BuildDictionary(ByteBuffer& data) const;

    static _dword sMappingLimit;

    CriticalSection& mStorageLock;
    AsyncIOManager* mAsync;
    File mFile;
    File mWriteFile;
    _bool mReadOnly;
    // Set once the header was accepted: an archive that never opened (or
    // was never created) writes nothing, not at close either.
    _bool mOpened;
    _dword mStartOffset;
    _dword mEndOffset;
    // -1: no dictionary read and nothing changed; > 0: the dictionary record
    // read at open, still current; 0: changed, a dictionary is due at close.
    long long mDictionaryOffset;
    _dword mAppendOffset;
    _dword mSizeLimit;
    // Records queued on the asynchronous writer and not yet written.
    volatile long mQueuedWrites;
    // Set while WriteSharedResource runs: the data may be lent to the queue.
    _bool mLendData;
    PackDirectory mDirectory;
};

}
