// Tessik::ResourceCache: the implementation of IResourceCache over one
// resource manager. Objects and data live in two name-keyed tables; names are
// the resource's real name in lower case, with a leading "<...>" part kept in
// front so that several objects built from one resource stay apart.
//
// Thread-safety: the tables are touched only under the storage lock given at
// construction; settings and figures are plain reads and writes.
#pragma once

#include "Common/Hash.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Cache/IResourceCache.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

class ResourceCache final : public IResourceCache
{
public:
    enum
    {
        _TABLE_BUCKETS = 36027,
        _UPDATE_PERIOD = 1000,
    };

    // A cache whose names resolve through manager, its tables guarded by
    // storageLock. Not published: CreateResourceCache does that.
    ResourceCache(IResourceManager& manager, CriticalSection& storageLock);
    // Clears every object (ClearCache (0, 0)) and all data, and clears the
    // registry entry when this cache is the published one.
    ~ResourceCache();

    void DeleteSingleton(_dword flags) override;
    void Update(_dword elapsed) override;

    // Objects.
    void* QueryObject(const _char* name, ReleaseCallback filter) override;
    void AddObject(const _char* name, void* user, ReleaseCallback callback, _dword size) override;
    _bool ReleaseObject(const _char* name, void* user) override;
    void ClearCache(_dword group, _bool force) override;

    // Device preloads.
    _bool PreloadDeviceResource1(const _char* name, _dword argument) override;
    _bool PreloadDeviceResource2(const _char* name, _dword argument) override;
    _bool PreloadDeviceResource3(const _char* name, _dword argument) override;
    _bool PreloadDeviceResource4(const _char* name, _dword argument) override;
    _bool PreloadDeviceResource5(const _char* name, _dword argument) override;
    _bool PreloadDeviceResource6(const _char* name, _dword argument) override;
    _bool PreloadDeviceResource7(const _char* name, _dword argument) override;

    // Data.
    _bool PreloadData(const _char* name) override;
    _bool AddData(const _char* name, const ByteBuffer& buffer) override;
    _bool TakeData(const _char* name, ByteBuffer& buffer) override;
    void ClearData() override;

    // Settings and figures.
    void SetAllObjectsGroup(_dword group) override;
    void SetObjectGroup(_dword group) override { mObjectGroup = group; }
    _dword GetObjectGroup() override { return mObjectGroup; }
    void SetObjectKeepTime(int milliseconds) override { mObjectKeepTime = milliseconds; }
    int GetObjectKeepTime() override { return mObjectKeepTime; }
    _dword GetReservedValue() override { return 0; }
    void SetDataKeepTime(int milliseconds) override { mDataKeepTime = milliseconds; }
    int GetDataKeepTime() override { return mDataKeepTime; }
    int GetDefaultKeepTime() override { return _DEFAULT_DATA_KEEP_TIME; }
    _dword GetObjectNumber() override { return mObjects.Number(); }
    _dword GetObjectSize() override { return mObjectBytes; }
    _dword GetDataNumber() override { return mData.Number(); }
    _dword GetDataSize() override { return mDataBytes; }
    float GetObjectHitRate() override { return Rate(mObjectHits, mObjectLookups); }
    float GetDataHitRate() override { return Rate(mDataHits, mDataLookups); }
    void Enable(_bool enable) override { mEnabled = enable; }
    _bool IsEnabled() override { return mEnabled; }
    void SetObjectKeepFlag(_bool keep) override { mObjectKeepFlag = keep; }
    _bool GetObjectKeepFlag() override { return mObjectKeepFlag; }
    void SetMonitorWindow(MonitorWindow* window) override;

private:
    struct ObjectNode
    {
        void* mUser;
        _bool mKeepFlag;
        _dword mGroup;
        _dword mSize;
        int mKeepTime;  // ms left once released; _KEEP_PINNED while in use
        ReleaseCallback mCallback;
    };

    struct DataNode
    {
        ByteBuffer* mData;
        int mKeepTime;  // ms left; _KEEP_PINNED kept for good
    };

    typedef Hash<String, ObjectNode> ObjectTable;
    typedef Hash<String, DataNode> DataTable;

    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    static float Rate(_dword hits, _dword lookups);
    // The cache name of name: its real name in lower case, a "<...>" prefix
    // kept in front.
    String ResolveCacheName(const _char* name);
    ObjectTable::Iterator FindObject(const _char* name);
    void ExpireObjects(_dword elapsed);
    void ExpireData(_dword elapsed);
    static void Call(const ObjectNode& node, _dword a, _dword b);
    void Forget(ObjectTable::Iterator& node);
    _bool ReleaseByCallback(ObjectTable::Iterator& node, _bool force);
    // Removes the nodes left without a user object (logged with log).
    void RemoveEmptied(_bool log);
    _bool CacheData(const _char* name, const ByteBuffer* given);
    _bool RenewCached(const String& key);
    _bool StoreData(const String& name, const ByteBuffer& bytes);
    void FreeData(DataTable::Iterator& node);

    // The monitor panel's refresh: the object count and size, the interval
    // hits and misses become the newest values; the interval counts restart.
    static void OnMonitorRefresh(MonitorWindow& monitor, _dword panel);

    // Device preloads: kind 1 to 7 through the published render device.
    _bool PreloadDevice(_dword kind, const _char* name, _dword argument);

    IResourceManager& mManager;
    CriticalSection& mLock;
    ObjectTable mObjects;
    DataTable mData;
    int mObjectKeepTime;
    _dword mObjectBytes;
    int mDataKeepTime;
    _dword mDataBytes;
    _bool mEnabled;
    _bool mObjectKeepFlag;
    _bool mClearing;
    _dword mObjectGroup;
    _dword mObjectLookups;
    _dword mObjectHits;
    _dword mDataLookups;
    _dword mDataHits;
    _dword mIntervalLookups;
    _dword mIntervalHits;
    _dword mElapsed;
    MonitorWindow* mMonitor;
    _dword mMonitorPanel;
};

}
