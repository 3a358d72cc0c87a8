// Tessik::MemArchive: resources held in memory. Created empty it is writable
// and owns a shared block per resource; opened on a pack image that already
// lies in memory it reads the image's dictionary and serves the bytes in place
// (the caller keeps the image alive and frees it after the archive and its
// streams are gone). Writes into an image archive are copied into blocks the
// archive owns. Slots 5 to 9 run under the storage lock.
#pragma once

#include "Common/Array.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Archives/DataArchive.h"

namespace Tessik
{

class AsyncIOManager;

class MemArchive : public DataArchive
{
public:
    // async runs the checks that streams of this archive are given a flag for.
    MemArchive(CriticalSection& storageLock, AsyncIOManager* async);
    // Releases every block the archive owns; the image is never freed here.
    ~MemArchive() override;

    // An empty, writable archive; 1.
    _bool CreateArchive(StringPtr name, StringPtr logicName);
    // An archive over the pack image of size bytes: it needs at least 32 bytes,
    // a valid trailer and a dictionary that reads back whole and consistent.
    _bool OpenArchive(StringPtr name, StringPtr logicName, const void* image, _dword size);

    _dword GetType() override;
    _dword GetResourceNumber() override;
    // A memory stream on the entry, holding a reference on an owned block.
    IDataStream* OpenResource(const _char* name) override;
    // Replaces the entry with a copy of the data in a new block (none for size
    // 0; left as allocated for null data); the flag becomes 1. 1.
    _bool WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                        volatile _dword* flag) override;
    _bool DeleteResource(const _char* name) override;
    _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) override;
    // Every entry in name order; the callback's answer is ignored.
    _dword EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress) override;

private:
    struct Entry
    {
        String mName;
        MD5Code mChecksum;
        _dword mSize;
        _byte* mData;
        // 1 when mData is a shared block of the archive, 0 when it lies in
        // the image.
        _bool mOwned;

        Entry() : mSize(0), mData(_null), mOwned(_false) {}
    };

    // Orders entries by name for the sorted array.
    class EntryOrder
    {
    public:
        typedef const _char* Lookup;

        static Lookup KeyOf(const Entry& entry) { return entry.mName; }
        static int Compare(const Entry& entry, Lookup key) { return StringQuery::Compare(entry.mName, key); }
    };

    // The stored form of name: lower-cased, without "logic\" in front.
    String EntryName(StringPtr name) const;
    _dword FindEntry(StringPtr name) const;
    void AddEntry(StringPtr name, const MD5Code& checksum, _dword size, _byte* data, _bool owned);
    void RemoveEntry(_dword index);
    // Image archives.
    _bool ReadImageDictionary();
    // Adds the entry of one dictionary item of available bytes whose data
    // must end before recordsEnd; 0 for a malformed item.
    _bool AddImageEntry(const _byte* item, _dword available, _dword recordsEnd);

    CriticalSection& mStorageLock;
    AsyncIOManager* mAsync;
    const _byte* mImage;
    _dword mImageSize;
    Array<Entry> mEntries;
};

}
