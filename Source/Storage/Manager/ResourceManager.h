// Tessik::ResourceManager: the process's one resource manager behind
// IResourceManager. It mounts archives under logic names, resolves resource
// names (alias, lower case, manifest, path map) and sends every open, write,
// delete and search to the newest archive that takes it. It keeps the mounted
// archives; the folder archive that serves while none is mounted, the
// manifest, the search paths, path maps and aliases, the products' mount
// folders, the libraries with their load options, the I/O counters with
// their monitor panel and the asynchronous I/O manager are owned parts with
// interfaces of their own.
//
// Thread-safety: every operation that touches shared state runs under the
// storage lock (re-entrant; archives and streams take the same lock). Names
// are resolved into a buffer of the calling thread, valid until that thread's
// next resolution.
#pragma once

#include "Common/Array.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Manager/AliasTable.h"
#include "Source/Storage/Manager/DefaultFolderArchive.h"
#include "Source/Storage/Manager/DirectoryTree.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/LibraryList.h"
#include "Source/Storage/Manifests/Manifest.h"
#include "Source/Storage/Manager/PathMap.h"
#include "Source/Storage/Manager/ProductMountPath.h"
#include "Source/Storage/Manager/ResourceIOCounter.h"
#include "Source/Storage/Manager/ResourceMonitorPanel.h"
#include "Source/Storage/Manager/SearchPath.h"

namespace Tessik
{

class AsyncIOManager;
class DataArchive;

class ResourceManager final : public IResourceManager
{
public:
    ResourceManager();
    // Completes queued writes, closes the default and every mounted archive
    // (in mounting order) and clears the registry entry when it is this one.
    ~ResourceManager();

    // The storage lock that archives and streams of this manager share.
    CriticalSection& GetLock() { return mLock; }
    // The reference count of a library this manager loaded; 0 for any other.
    _dword GetLibraryReferences(const Library* library);

    void DeleteSingleton(_dword flags) override;
    void Update(_dword elapsed) override;

    // Mounting.
    _bool CreateFileArchive(const _char* path, const _char* logicName) override;
    _bool CreatePackArchive(const _char* path, const _char* logicName) override;
    _bool CreateHashArchive(const _char* path, const _char* logicName) override;
    _bool CreatePEResArchive(const _char* name, const _char* logicName) override;
    _bool CreateMemArchive(const _char* name, const _char* logicName) override;
    _bool OpenFileArchive(const _char* path, const _char* logicName) override;
    _bool OpenPackArchive(const _char* path, const _char* logicName, _dword startOffset, _dword endOffset) override;
    // Opens the whole pack file for reading only and mounts it; the file is
    // never written (tools that list or check a pack use it). Logged like
    // OpenPackArchive.
    _bool OpenPackArchiveReadOnly(const _char* path, const _char* logicName);
    _bool OpenHashArchive(const _char* path, const _char* logicName) override;
    _bool OpenPEResArchive(const _char* name, const _char* logicName, void* module) override;
    _bool OpenMemArchive(const _char* name, const _char* logicName, const void* image, _dword size) override;
    _bool CheckFileArchive(const _char* path, const _char* logicName) override;
    _bool CheckPackArchive(const _char* path, const _char* logicName) override;
    _bool CheckHashArchive(const _char* path, const _char* logicName) override;
    _bool CheckPEResArchive(const _char* name, const _char* logicName) override;
    _bool CheckMemArchive(const _char* name, const _char* logicName) override;
    _dword GetResourceNumber() override;
    _dword GetArchiveNumber() override;
    IDataArchive* GetArchive(_dword index) override;
    IDataArchive* FindArchive(const _char* logicName) override;
    _bool RemoveArchive(const _char* archiveName) override;
    _bool RemoveArchiveByIndex(_dword index) override;
    _bool RemoveAllArchives() override;

    // Streams and single resources.
    IDataStream* CreateMemoryStream(const _char* name, _dword size, const MD5Code* checksum) override;
    IDataStream* OpenResource(const _char* name) override;
    void CloseResource(IDataStream*& stream) override;
    // Options.
    void SetSearchRootArchives(_bool search) override;
    void SetLoadFromDisk(_bool fromDisk) override;
    void SetLoadLibraryFromDisk(_bool fromDisk) override;
    void SetLibraryTempCopy(_bool copy, _bool withProcessId) override;

    // Libraries.
    Library* LoadLibrary(const _char* name, _bool allowTempCopy) override;
    void FreeLibrary(Library* library) override;
    _bool LoadLibraryDebugFile(const _char* name) override;
    void LoadAllLibraryDebugFile() override;
    void FreeAllLibraryDebugFile() override;

    // More single resources.
    _bool LoadResource(const _char* name, ByteBuffer& buffer, _bool decompress) override;
    _bool SaveResource(const _char* name, const ByteBuffer& buffer) override;
    _bool SaveResourceStream(const _char* name, IDataStream* stream, volatile _dword* flag) override;
    _bool SaveResourceData(const _char* name, const void* data, _dword size, const MD5Code* checksum) override;
    _bool DeleteResource(const _char* name) override;
    _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) override;
    // Copies and moves.
    _bool CopyResource(const _char* source, const _char* destination, int* copyState,
                       const MD5Code* checksum) override;
    _bool MoveResource(const _char* source, const _char* destination, int* copyState,
                       const MD5Code* checksum) override;
    // Checks.
    _bool CheckResource(const _char* name, const MD5Code* checksum, _bool deleteOnFailure) override;
    _bool CompareResource(const _char* name1, const _char* name2) override;
    _bool CheckManifestResources(_bool neededOnly, _bool checkChecksums, const _char* excluded) override;

    // Name services.
    void ClearSearchPath() override;
    void AddSearchPath(const _char* path) override;
    void RemoveSearchPath(const _char* path) override;
    _dword GetSearchPathNumber() override;
    const _char* GetSearchPath(_dword index) override;
    void ClearPathMap() override;
    void AddPathMap(const _char* source, const _char* target) override;
    void RemovePathMap(const _char* source) override;
    const _char* MapPath(const _char* name) override;
    void ClearAlias() override;
    void AddAlias(const _char* name, const _char* value) override;
    void RemoveAlias(const _char* name) override;
    const _char* GetAlias(const _char* name) override;
    const _char* ExpandAlias(const _char* text, _char* buffer, _dword size) override;
    void SetMountMode(_dword mode) override;
    const _char* GetMountPath(const _char* product) override;

    _dword EnumerateArchive(const _char* archiveName, EnumerateCallback callback, void* user1, void* user2,
                            float* progress) override;
    _bool CopyArchive(const _char* sourceName, const _char* destinationName, float* progress) override;
    _bool MoveArchive(const _char* sourceName, const _char* destinationName, float* progress) override;

    // Manifest.
    _bool LoadBinaryManifest(ByteBuffer& buffer, _bool merge) override;
    _bool LoadTextManifest(TextReader& reader, _bool merge) override;
    _bool LoadManifest(const _char* name, _bool* binary, _bool merge) override;
    _bool SaveManifest(const _char* fileName, _bool binary) override;
    void SetManifestEntry(const _char* name, _dword size, const MD5Code* checksum, const MD5Code* contentChecksum,
                          _dword flagCode, _bool needed) override;
    _bool RemoveManifestEntry(const _char* name) override;
    void ClearManifest() override;
    _dword GetPackageNumber() override;
    const _char* GetPackageName(_dword index) override;
    _dword EnumerateManifest(ManifestCallback callback, void* user1, void* user2, float* progress) override;
    const _char* GetFirstManifestEntry(_dword* size, MD5Code* checksum) override;
    const _char* GetNextManifestEntry(_dword* size, MD5Code* checksum) override;
    const _char* GetManifestVersion() override;
    void SetManifestVersion(const _char* version) override;
    const _char* GetManifestName() override;
    void SetManifestName(const _char* name) override;
    const _char* GetLogicName(const _char* realName, _dword* size, MD5Code* checksum, _dword* flagCode,
                              _dword* needed) override;
    const _char* GetRealName(const _char* logicName, _dword* size, MD5Code* checksum, _dword* flagCode,
                             _dword* needed) override;
    _bool GetResourceInfo(const _char* realName, _dword* size, MD5Code* checksum, MD5Code* contentChecksum) override;

    // Resolution.
    const _char* GetFoundResourceName(const _char* name) override;
    const _char* ResolvePathName(const _char* folder, const _char* name) override;
    const _char* ResolveName(const _char* name) override;

    // Tree and enumerations.
    void BuildDirectoryTree() override;
    _dword EnumerateDiskFiles(const _char* pattern, EnumerateCallback callback, void* user1, void* user2) override;
    _dword EnumerateDiskFolders(const _char* folder, EnumerateCallback callback, void* user1, void* user2) override;
    _dword EnumerateManifestByPattern(const _char* pattern, EnumerateCallback callback, void* user1,
                                      void* user2) override;
    _dword EnumerateDirectory(const _char* folder, EnumerateCallback callback, void* user1, void* user2) override;

    // I/O counters.
    void AddIOOpen() override;
    _dword AddIORead(_dword bytes) override;
    _dword AddIOWrite(_dword bytes) override;
    _dword GetIOOpenNumberEx(_dword ignored) override;
    _dword GetIOReadNumberEx(_dword ignored) override;
    _dword GetIOReadSizeEx(_dword ignored) override;
    _dword GetIOWriteNumberEx(_dword ignored) override;
    _dword GetIOWriteSizeEx(_dword ignored) override;
    _dword GetIOOpenNumber() override;
    _dword GetIOReadNumber() override;
    _dword GetIOReadSize() override;
    _dword GetIOWriteNumber() override;
    _dword GetIOWriteSize() override;
    void SetMonitorWindow(MonitorWindow* window) override;

private:
    // Loose files go into packs packed when their zlib stream fits this share
    // of their size.
    static constexpr float _PACK_RATIO = 0.8f;

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // One archive operation of the dispatch, with its arguments and result.
    struct Operation
    {
        enum
        {
            _OPEN   = 1,
            _WRITE  = 2,
            _DELETE = 3,
            _SEARCH = 4,
        };

        _dword mKind;
        const void* mData;
        _dword mSize;
        const MD5Code* mChecksum;
        _dword* mSizeOut;
        MD5Code* mChecksumOut;
        IDataStream* mStream;

        explicit Operation(_dword kind);
    };

    // Mounting helpers.
    _bool Mount(DataArchive* archive, _bool ready, const _char* kind, _bool create, const _char* path,
                const _char* logicName);
    _bool CheckArchive(DataArchive* archive, _bool opened);
    void DestroyArchive(_dword index);

    // Resolution and dispatch.
    const _char* FinishResolve(_char* buffer);
    _bool Dispatch(Operation& operation, const _char* path);
    _bool DispatchOnArchives(Operation& operation, const _char* path);
    static _bool Run(IDataArchive* archive, Operation& operation, const _char* name);
    // A search-path dispatch of a bare name (not found directly), the last
    // added path first; fills found with the resolved path of the hit.
    _bool DispatchOnSearchPaths(Operation& operation, const _char* name, String* found);

    // Archive choice of saves and copies.
    IDataArchive* FindWriteTarget(const _char* path, const _char*& name);
    IDataArchive* FindCopySource(const _char* path, const _char*& name);
    IDataArchive* FindArchiveByName(const _char* archiveName, _dword* index);
    // The index of a mounted archive, or _INDEX_NONE.
    _dword FindArchiveIndex(const IDataArchive* archive) const;
    // lent: data is the shared block of a memory stream and target a pack.
    _bool WriteSavedStream(IDataArchive* target, const _char* name, const void* data, _dword size,
                           const MD5Code& checksum, volatile _dword* flag, _bool lent);
    // The shared block of a memory stream of this manager, else null.
    static void* SharedBlockOf(IDataStream& stream);
    _bool CopyBetween(IDataArchive* source, const _char* sourceName, IDataArchive* target, const _char* targetName,
                      const MD5Code* checksum, int* copyState);
    _bool MoveBetween(IDataArchive* source, const _char* sourceName, IDataArchive* target, const _char* targetName,
                      const MD5Code* checksum, int* copyState);
    _bool MoveLooseFile(IDataArchive* source, const _char* sourceName, IDataArchive* target,
                        const _char* targetName, int* copyState);
    _bool TransferResource(const _char* source, const _char* destination, int* copyState, const MD5Code* checksum,
                           _bool move);
    _bool TransferArchive(const _char* sourceName, const _char* destinationName, float* progress, _bool move);

    // Library loads.
    _bool LoadLibraryFromArchives(Library& library, LibraryRecord& record, _bool allowTempCopy);
    _bool LoadLibraryFromCopy(Library& library, LibraryRecord& record, const ByteBuffer& bytes);
    // 1 when the manifest has no checked entry for the name, or the unpacked
    // bytes match its named checksum and the stored resource its size.
    _bool MatchesManifest(StringPtr name, const ByteBuffer& bytes);
    void DestroyLibraries();

    CriticalSection mLock;
    Manifest mManifest;
    DirectoryTree mTree;
    // Mounted archives in mounting order (the newest last).
    Array<IDataArchive*> mArchives;
    SearchPathList mSearchPaths;
    PathMapList mPathMaps;
    AliasTable mAliases;
    LibraryList mLibraries;
    String mFoundName;
    DefaultFolderArchive mDefaultArchive;
    ResourceIOCounter mCounter;
    AsyncIOManager* mAsyncIO;
    _bool mSearchRootArchives;
    _bool mLoadFromDisk;
    ProductMountPath mProductMount;
    ResourceMonitorPanel mMonitorPanel;
};

}
