// Tessik::IResourceManager: the one object through which every module of the
// process (the game library among them) reaches resources. The slot order is a
// binary contract with modules of the other compiler: no virtual destructor
// (slot 0 is the singleton's deleting destructor), one name per slot, plain
// 32-bit arguments. Never reorder, insert or overload a slot.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/Singletons.h"

// The platform headers make LoadLibrary a macro; the slot keeps its own name.
// Include the platform headers before this one (this header includes them).
#include <windows.h>
#undef LoadLibrary

namespace Tessik
{

class ByteBuffer;
class IDataArchive;
class IDataStream;
class Library;
class MD5Code;
class MonitorWindow;
class TextReader;

class IResourceManager : public ISingletonObject
{
public:
    // The caller-owned completion flag of asynchronous storage work: pending
    // while it runs, then done (written or matching) or failed. Written only
    // with an interlocked exchange.
    enum
    {
        _ASYNC_PENDING    = 0,
        _ASYNC_DONE_TRUE  = 1,
        _ASYNC_DONE_FALSE = 2,
    };

    // Called per name with its 1-based count and the caller's two values.
    typedef FileSystem::EnumerateCallback EnumerateCallback;
    // Called per manifest entry; 0 stops the walk.
    typedef _bool (*ManifestCallback)(const _char* realName, const _char* logicName, _dword size,
                                      const MD5Code* checksum, const MD5Code* contentChecksum, _dword flagCode,
                                      _dword needed, void* user1, void* user2);

    // Slot 0 (DeleteSingleton) comes from ISingletonObject.
    // Slot 1: does nothing.
    virtual void Update(_dword elapsed) = 0;

    // Slots 2-6: create an empty archive of a kind and mount it; 1 on success.
    virtual _bool CreateFileArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool CreatePackArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool CreateHashArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool CreatePEResArchive(const _char* name, const _char* logicName) = 0;
    virtual _bool CreateMemArchive(const _char* name, const _char* logicName) = 0;
    // Slots 7-11: open an existing archive and mount it; 1 on success.
    virtual _bool OpenFileArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool OpenPackArchive(const _char* path, const _char* logicName, _dword startOffset,
                                  _dword endOffset) = 0;
    virtual _bool OpenHashArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool OpenPEResArchive(const _char* name, const _char* logicName, void* module) = 0;
    virtual _bool OpenMemArchive(const _char* name, const _char* logicName, const void* image, _dword size) = 0;
    // Slots 12-16: 1 when none of the archive's resources is found already.
    virtual _bool CheckFileArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool CheckPackArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool CheckHashArchive(const _char* path, const _char* logicName) = 0;
    virtual _bool CheckPEResArchive(const _char* name, const _char* logicName) = 0;
    virtual _bool CheckMemArchive(const _char* name, const _char* logicName) = 0;

    // Slots 17-23: the mounted archives.
    virtual _dword GetResourceNumber() = 0;
    virtual _dword GetArchiveNumber() = 0;
    virtual IDataArchive* GetArchive(_dword index) = 0;
    virtual IDataArchive* FindArchive(const _char* logicName) = 0;
    virtual _bool RemoveArchive(const _char* archiveName) = 0;
    virtual _bool RemoveArchiveByIndex(_dword index) = 0;
    virtual _bool RemoveAllArchives() = 0;

    // Slots 24-26: streams.
    virtual IDataStream* CreateMemoryStream(const _char* name, _dword size, const MD5Code* checksum) = 0;
    virtual IDataStream* OpenResource(const _char* name) = 0;
    // Destroys the stream and sets the pointer to null.
    virtual void CloseResource(IDataStream*& stream) = 0;

    // Slots 27-30: options.
    virtual void SetSearchRootArchives(_bool search) = 0;
    virtual void SetLoadFromDisk(_bool fromDisk) = 0;
    virtual void SetLoadLibraryFromDisk(_bool fromDisk) = 0;
    virtual void SetLibraryTempCopy(_bool copy, _bool withProcessId) = 0;

    // Slots 31-35: libraries.
    virtual Library* LoadLibrary(const _char* name, _bool allowTempCopy) = 0;
    virtual void FreeLibrary(Library* library) = 0;
    virtual _bool LoadLibraryDebugFile(const _char* name) = 0;
    virtual void LoadAllLibraryDebugFile() = 0;
    virtual void FreeAllLibraryDebugFile() = 0;

    // Slots 36-46: resource I/O, copies and checks.
    virtual _bool LoadResource(const _char* name, ByteBuffer& buffer, _bool decompress = _true) = 0;
    virtual _bool SaveResource(const _char* name, const ByteBuffer& buffer) = 0;
    virtual _bool SaveResourceStream(const _char* name, IDataStream* stream, volatile _dword* flag) = 0;
    virtual _bool SaveResourceData(const _char* name, const void* data, _dword size, const MD5Code* checksum) = 0;
    virtual _bool DeleteResource(const _char* name) = 0;
    virtual _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) = 0;
    virtual _bool CopyResource(const _char* source, const _char* destination, int* copyState,
                               const MD5Code* checksum) = 0;
    virtual _bool MoveResource(const _char* source, const _char* destination, int* copyState,
                               const MD5Code* checksum) = 0;
    virtual _bool CheckResource(const _char* name, const MD5Code* checksum, _bool deleteOnFailure) = 0;
    virtual _bool CompareResource(const _char* name1, const _char* name2) = 0;
    virtual _bool CheckManifestResources(_bool neededOnly, _bool checkChecksums, const _char* excluded) = 0;

    // Slots 47-51: search paths.
    virtual void ClearSearchPath() = 0;
    virtual void AddSearchPath(const _char* path) = 0;
    virtual void RemoveSearchPath(const _char* path) = 0;
    virtual _dword GetSearchPathNumber() = 0;
    virtual const _char* GetSearchPath(_dword index) = 0;

    // Slots 52-55: path maps.
    virtual void ClearPathMap() = 0;
    virtual void AddPathMap(const _char* source, const _char* target) = 0;
    virtual void RemovePathMap(const _char* source) = 0;
    virtual const _char* MapPath(const _char* name) = 0;

    // Slots 56-60: aliases.
    virtual void ClearAlias() = 0;
    virtual void AddAlias(const _char* name, const _char* value) = 0;
    virtual void RemoveAlias(const _char* name) = 0;
    virtual const _char* GetAlias(const _char* name) = 0;
    virtual const _char* ExpandAlias(const _char* text, _char* buffer, _dword size) = 0;

    // Slots 61-62: the product mount path (the text lives until the next call).
    virtual void SetMountMode(_dword mode) = 0;
    virtual const _char* GetMountPath(const _char* product) = 0;

    // Slots 63-65: whole archives.
    virtual _dword EnumerateArchive(const _char* archiveName, EnumerateCallback callback, void* user1, void* user2,
                                    float* progress) = 0;
    virtual _bool CopyArchive(const _char* sourceName, const _char* destinationName, float* progress) = 0;
    virtual _bool MoveArchive(const _char* sourceName, const _char* destinationName, float* progress) = 0;

    // Slots 66-72: manifests.
    virtual _bool LoadBinaryManifest(ByteBuffer& buffer, _bool merge) = 0;
    virtual _bool LoadTextManifest(TextReader& reader, _bool merge) = 0;
    virtual _bool LoadManifest(const _char* name, _bool* binary = _null, _bool merge = _false) = 0;
    virtual _bool SaveManifest(const _char* fileName, _bool binary) = 0;
    virtual void SetManifestEntry(const _char* name, _dword size, const MD5Code* checksum,
                                  const MD5Code* contentChecksum, _dword flagCode, _bool needed) = 0;
    virtual _bool RemoveManifestEntry(const _char* name) = 0;
    virtual void ClearManifest() = 0;

    // Slots 73-81: manifest queries.
    virtual _dword GetPackageNumber() = 0;
    virtual const _char* GetPackageName(_dword index) = 0;
    virtual _dword EnumerateManifest(ManifestCallback callback, void* user1, void* user2, float* progress) = 0;
    virtual const _char* GetFirstManifestEntry(_dword* size, MD5Code* checksum) = 0;
    virtual const _char* GetNextManifestEntry(_dword* size, MD5Code* checksum) = 0;
    virtual const _char* GetManifestVersion() = 0;
    virtual void SetManifestVersion(const _char* version) = 0;
    virtual const _char* GetManifestName() = 0;
    virtual void SetManifestName(const _char* name) = 0;

    // Slots 82-87: names.
    virtual const _char* GetLogicName(const _char* realName, _dword* size, MD5Code* checksum, _dword* flagCode,
                                      _dword* needed) = 0;
    virtual const _char* GetRealName(const _char* logicName, _dword* size, MD5Code* checksum, _dword* flagCode,
                                     _dword* needed) = 0;
    virtual const _char* GetFoundResourceName(const _char* name) = 0;
    virtual const _char* ResolvePathName(const _char* folder, const _char* name) = 0;
    virtual const _char* ResolveName(const _char* name) = 0;
    virtual _bool GetResourceInfo(const _char* realName, _dword* size, MD5Code* checksum,
                                  MD5Code* contentChecksum) = 0;

    // Slots 88-92: the directory tree and enumerations.
    virtual void BuildDirectoryTree() = 0;
    virtual _dword EnumerateDiskFiles(const _char* pattern, EnumerateCallback callback, void* user1,
                                      void* user2) = 0;
    virtual _dword EnumerateDiskFolders(const _char* folder, EnumerateCallback callback, void* user1,
                                        void* user2) = 0;
    virtual _dword EnumerateManifestByPattern(const _char* pattern, EnumerateCallback callback, void* user1,
                                              void* user2) = 0;
    virtual _dword EnumerateDirectory(const _char* folder, EnumerateCallback callback, void* user1,
                                      void* user2) = 0;

    // Slots 93-105: I/O counters.
    virtual void AddIOOpen() = 0;
    virtual _dword AddIORead(_dword bytes) = 0;
    virtual _dword AddIOWrite(_dword bytes) = 0;
    virtual _dword GetIOOpenNumberEx(_dword ignored) = 0;
    virtual _dword GetIOReadNumberEx(_dword ignored) = 0;
    virtual _dword GetIOReadSizeEx(_dword ignored) = 0;
    virtual _dword GetIOWriteNumberEx(_dword ignored) = 0;
    virtual _dword GetIOWriteSizeEx(_dword ignored) = 0;
    virtual _dword GetIOOpenNumber() = 0;
    virtual _dword GetIOReadNumber() = 0;
    virtual _dword GetIOReadSize() = 0;
    virtual _dword GetIOWriteNumber() = 0;
    virtual _dword GetIOWriteSize() = 0;

    // Slot 106: the monitor panel (null removes it).
    virtual void SetMonitorWindow(MonitorWindow* window) = 0;
};

}
