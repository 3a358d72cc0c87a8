// Test double of the resource manager: every slot records its number and
// does nothing, except the I/O counters, which count. Published as the
// process's resource manager for the lifetime of a CountingResourceManager
// scope, so that the storage code's counted I/O reaches it.
#pragma once

#include "Source/Storage/Faces/IResourceManager.h"

namespace StorageTest
{

// Code under test reaches this object through the singleton, and the test then reads the public
// counters or LastSlot() directly. Each override first passes its number to Hit(); apart from the
// two byte counters, those that return a value give 0 or null, so callers see failure or
// emptiness. The destructor clears the publication without restoring an earlier one, so two scopes
// must not overlap: the end of one would unpublish the other.
class CountingResourceManager final : public Tessik::IResourceManager
{
public:
    // Publishes this object as the resource manager singleton.
    CountingResourceManager();
    // Clears the publication.
    ~CountingResourceManager();

    // The published pointer is the address of this one object. A copy would not be published by a
    // copy constructor, yet its destructor would clear the publication while the first object is
    // still in use.
    CountingResourceManager(const CountingResourceManager&) = delete;
    CountingResourceManager& operator=(const CountingResourceManager&) = delete;

    // The number of the slot called last (-1 before the first call).
    int LastSlot() const { return mLastSlot; }

    // These are zero before the constructor's body publishes the object, so a new scope starts
    // from nothing. No method resets them; within one scope, a test that wants a single step's I/O
    // compares values before and after. They are plain integers without a lock, so exact totals
    // need the counted I/O to come from one thread at a time.
    unsigned int mOpens = 0;
    unsigned int mReads = 0;
    unsigned int mReadBytes = 0;
    unsigned int mWrites = 0;
    unsigned int mWrittenBytes = 0;

    // Only the call is recorded. The object belongs to the scope that declared it, so its lifetime
    // does not end here.
    void DeleteSingleton(_dword) override { Hit(0); }
    void Update(_dword) override { Hit(1); }
    // The create, open and check calls up to slot 16 return 0 without touching a file, so nothing
    // becomes mounted and the archive queries below stay empty.
    _bool CreateFileArchive(const _char*, const _char*) override { Hit(2); return 0; }
    _bool CreatePackArchive(const _char*, const _char*) override { Hit(3); return 0; }
    _bool CreateHashArchive(const _char*, const _char*) override { Hit(4); return 0; }
    _bool CreatePEResArchive(const _char*, const _char*) override { Hit(5); return 0; }
    _bool CreateMemArchive(const _char*, const _char*) override { Hit(6); return 0; }
    _bool OpenFileArchive(const _char*, const _char*) override { Hit(7); return 0; }
    _bool OpenPackArchive(const _char*, const _char*, _dword, _dword) override { Hit(8); return 0; }
    _bool OpenHashArchive(const _char*, const _char*) override { Hit(9); return 0; }
    _bool OpenPEResArchive(const _char*, const _char*, void*) override { Hit(10); return 0; }
    _bool OpenMemArchive(const _char*, const _char*, const void*, _dword) override { Hit(11); return 0; }
    _bool CheckFileArchive(const _char*, const _char*) override { Hit(12); return 0; }
    _bool CheckPackArchive(const _char*, const _char*) override { Hit(13); return 0; }
    _bool CheckHashArchive(const _char*, const _char*) override { Hit(14); return 0; }
    _bool CheckPEResArchive(const _char*, const _char*) override { Hit(15); return 0; }
    _bool CheckMemArchive(const _char*, const _char*) override { Hit(16); return 0; }
    // With both numbers at 0, a loop over archives or resources by index ends before its first
    // step.
    _dword GetResourceNumber() override { Hit(17); return 0; }
    _dword GetArchiveNumber() override { Hit(18); return 0; }
    Tessik::IDataArchive* GetArchive(_dword) override { Hit(19); return nullptr; }
    Tessik::IDataArchive* FindArchive(const _char*) override { Hit(20); return nullptr; }
    _bool RemoveArchive(const _char*) override { Hit(21); return 0; }
    _bool RemoveArchiveByIndex(_dword) override { Hit(22); return 0; }
    _bool RemoveAllArchives() override { Hit(23); return 0; }
    Tessik::IDataStream* CreateMemoryStream(const _char*, _dword, const Tessik::MD5Code*) override
    {
        Hit(24);
        return nullptr;
    }
    Tessik::IDataStream* OpenResource(const _char*) override { Hit(25); return nullptr; }
    // The stream is neither released nor set to null: the caller's pointer, passed by reference,
    // keeps its value.
    void CloseResource(Tessik::IDataStream*&) override { Hit(26); }
    void SetSearchRootArchives(_bool) override { Hit(27); }
    void SetLoadFromDisk(_bool) override { Hit(28); }
    void SetLoadLibraryFromDisk(_bool) override { Hit(29); }
    void SetLibraryTempCopy(_bool, _bool) override { Hit(30); }
    Tessik::Library* LoadLibrary(const _char*, _bool) override { Hit(31); return nullptr; }
    void FreeLibrary(Tessik::Library*) override { Hit(32); }
    _bool LoadLibraryDebugFile(const _char*) override { Hit(33); return 0; }
    void LoadAllLibraryDebugFile() override { Hit(34); }
    void FreeAllLibraryDebugFile() override { Hit(35); }
    // The buffer is left as the caller passed it, so old contents remain after the 0 result.
    _bool LoadResource(const _char*, Tessik::ByteBuffer&, _bool) override { Hit(36); return 0; }
    _bool SaveResource(const _char*, const Tessik::ByteBuffer&) override { Hit(37); return 0; }
    // The flag is never written, so a caller must go by the 0 result; waiting for the flag to
    // change after this call would not end.
    _bool SaveResourceStream(const _char*, Tessik::IDataStream*, volatile _dword*) override { Hit(38); return 0; }
    _bool SaveResourceData(const _char*, const void*, _dword, const Tessik::MD5Code*) override { Hit(39); return 0; }
    _bool DeleteResource(const _char*) override { Hit(40); return 0; }
    // Neither the size nor the MD5 code is filled in. A caller that ignores the 0 result reads
    // whatever its own variables held before.
    _bool SearchResource(const _char*, _dword*, Tessik::MD5Code*) override { Hit(41); return 0; }
    _bool CopyResource(const _char*, const _char*, int*, const Tessik::MD5Code*) override { Hit(42); return 0; }
    _bool MoveResource(const _char*, const _char*, int*, const Tessik::MD5Code*) override { Hit(43); return 0; }
    _bool CheckResource(const _char*, const Tessik::MD5Code*, _bool) override { Hit(44); return 0; }
    _bool CompareResource(const _char*, const _char*) override { Hit(45); return 0; }
    _bool CheckManifestResources(_bool, _bool, const _char*) override { Hit(46); return 0; }
    void ClearSearchPath() override { Hit(47); }
    void AddSearchPath(const _char*) override { Hit(48); }
    void RemoveSearchPath(const _char*) override { Hit(49); }
    _dword GetSearchPathNumber() override { Hit(50); return 0; }
    const _char* GetSearchPath(_dword) override { Hit(51); return nullptr; }
    void ClearPathMap() override { Hit(52); }
    void AddPathMap(const _char*, const _char*) override { Hit(53); }
    void RemovePathMap(const _char*) override { Hit(54); }
    // The result is null even for a path without a mapping; the path is not handed back unchanged.
    const _char* MapPath(const _char*) override { Hit(55); return nullptr; }
    void ClearAlias() override { Hit(56); }
    void AddAlias(const _char*, const _char*) override { Hit(57); }
    void RemoveAlias(const _char*) override { Hit(58); }
    const _char* GetAlias(const _char*) override { Hit(59); return nullptr; }
    // The output buffer is not written, not even with a terminator, so it is no valid string
    // unless the caller had made it one.
    const _char* ExpandAlias(const _char*, _char*, _dword) override { Hit(60); return nullptr; }
    void SetMountMode(_dword) override { Hit(61); }
    const _char* GetMountPath(const _char*) override { Hit(62); return nullptr; }
    // The callback is not invoked and the progress value is not updated; the 0 result is the whole
    // answer. The other enumerations below act alike.
    _dword EnumerateArchive(const _char*, EnumerateCallback, void*, void*, float*) override { Hit(63); return 0; }
    _bool CopyArchive(const _char*, const _char*, float*) override { Hit(64); return 0; }
    _bool MoveArchive(const _char*, const _char*, float*) override { Hit(65); return 0; }
    _bool LoadBinaryManifest(Tessik::ByteBuffer&, _bool) override { Hit(66); return 0; }
    _bool LoadTextManifest(Tessik::TextReader&, _bool) override { Hit(67); return 0; }
    _bool LoadManifest(const _char*, _bool*, _bool) override { Hit(68); return 0; }
    _bool SaveManifest(const _char*, _bool) override { Hit(69); return 0; }
    void SetManifestEntry(const _char*, _dword, const Tessik::MD5Code*, const Tessik::MD5Code*, _dword,
                          _bool) override
    {
        Hit(70);
    }
    _bool RemoveManifestEntry(const _char*) override { Hit(71); return 0; }
    void ClearManifest() override { Hit(72); }
    _dword GetPackageNumber() override { Hit(73); return 0; }
    const _char* GetPackageName(_dword) override { Hit(74); return nullptr; }
    _dword EnumerateManifest(ManifestCallback, void*, void*, float*) override { Hit(75); return 0; }
    // Null from the first call ends a walk over the manifest at once, and the next call gives null
    // as well, so such a loop cannot run on.
    const _char* GetFirstManifestEntry(_dword*, Tessik::MD5Code*) override { Hit(76); return nullptr; }
    const _char* GetNextManifestEntry(_dword*, Tessik::MD5Code*) override { Hit(77); return nullptr; }
    const _char* GetManifestVersion() override { Hit(78); return nullptr; }
    void SetManifestVersion(const _char*) override { Hit(79); }
    const _char* GetManifestName() override { Hit(80); return nullptr; }
    void SetManifestName(const _char*) override { Hit(81); }
    const _char* GetLogicName(const _char*, _dword*, Tessik::MD5Code*, _dword*, _dword*) override
    {
        Hit(82);
        return nullptr;
    }
    const _char* GetRealName(const _char*, _dword*, Tessik::MD5Code*, _dword*, _dword*) override
    {
        Hit(83);
        return nullptr;
    }
    const _char* GetFoundResourceName(const _char*) override { Hit(84); return nullptr; }
    const _char* ResolvePathName(const _char*, const _char*) override { Hit(85); return nullptr; }
    const _char* ResolveName(const _char*) override { Hit(86); return nullptr; }
    _bool GetResourceInfo(const _char*, _dword*, Tessik::MD5Code*, Tessik::MD5Code*) override { Hit(87); return 0; }
    void BuildDirectoryTree() override { Hit(88); }
    _dword EnumerateDiskFiles(const _char*, EnumerateCallback, void*, void*) override { Hit(89); return 0; }
    _dword EnumerateDiskFolders(const _char*, EnumerateCallback, void*, void*) override { Hit(90); return 0; }
    _dword EnumerateManifestByPattern(const _char*, EnumerateCallback, void*, void*) override { Hit(91); return 0; }
    _dword EnumerateDirectory(const _char*, EnumerateCallback, void*, void*) override { Hit(92); return 0; }
    void AddIOOpen() override { Hit(93); mOpens++; }
    // The byte count is returned unchanged, so a caller can pass a transfer's size through this
    // call and keep using it. A call with 0 bytes still counts as a read: after calls with 100, 28
    // and 0, mReads is 3 and mReadBytes is 128.
    _dword AddIORead(_dword bytes) override { Hit(94); mReads++; mReadBytes += bytes; return bytes; }
    // Writes follow the same rule as reads but have their own pair of counters, so mixed I/O can
    // be told apart.
    _dword AddIOWrite(_dword bytes) override { Hit(95); mWrites++; mWrittenBytes += bytes; return bytes; }
    // This getter and those after it up to slot 105 return 0 whatever has been counted. After
    // AddIOWrite(64), mWrittenBytes is 64 while GetIOWriteSize() still gives 0, so tests must read
    // the fields.
    _dword GetIOOpenNumberEx(_dword) override { Hit(96); return 0; }
    _dword GetIOReadNumberEx(_dword) override { Hit(97); return 0; }
    _dword GetIOReadSizeEx(_dword) override { Hit(98); return 0; }
    _dword GetIOWriteNumberEx(_dword) override { Hit(99); return 0; }
    _dword GetIOWriteSizeEx(_dword) override { Hit(100); return 0; }
    _dword GetIOOpenNumber() override { Hit(101); return 0; }
    _dword GetIOReadNumber() override { Hit(102); return 0; }
    _dword GetIOReadSize() override { Hit(103); return 0; }
    _dword GetIOWriteNumber() override { Hit(104); return 0; }
    _dword GetIOWriteSize() override { Hit(105); return 0; }
    void SetMonitorWindow(Tessik::MonitorWindow*) override { Hit(106); }

private:
    // The numbers are literals running from 0 to 106 in the order of declaration here. A method
    // inserted in the middle means renumbering those after it, along with the numbers that tests
    // expect.
    void Hit(int slot) { mLastSlot = slot; }

    // One value is kept, not a history, so counted I/O replaces the number of an earlier call:
    // MapPath() followed by AddIOOpen() leaves 93, not 55. Read it right after the call of
    // interest.
    int mLastSlot = -1;
};

}
