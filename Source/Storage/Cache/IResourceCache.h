// Tessik::IResourceCache: keeps objects that users of the engine built from
// resources alive between uses (pinned while in use, kept for a set time after
// their last release) and raw resource data loaded ahead of time. Modules of
// the other compiler (the game library) call it by slot: no virtual
// destructor (slot 0 is the singleton's deleting destructor), one name per
// slot, plain 32-bit arguments. Never reorder, insert or overload a slot.
//
// Every operation that touches the tables runs under the storage lock, so
// release callbacks run with that lock held: a callback must not wait for
// another thread that needs it. Slots 17 to 35 take no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/System/Singletons.h"

namespace Tessik
{

class ByteBuffer;
class MonitorWindow;

class IResourceCache : public ISingletonObject
{
public:
    // Called as (user object, a, b). (user, 1, 1): release it, the cache
    // forgets it. (user, 0, 0): its user let it go and the cache keeps it.
    // (user, 0, 1): its user let it go and the cache forgets it. During
    // ClearCache (user, 1 unless forced, 1): a non-zero answer lets the cache
    // release it.
    typedef int (*ReleaseCallback)(void* user, _dword a, _dword b);

    enum
    {
        _KEEP_PINNED = -1,           // keep time of an object in use or kept for good
        _DEFAULT_DATA_KEEP_TIME = 60000,
    };

    // Slot 0 (DeleteSingleton) comes from ISingletonObject: it clears every
    // object and all data and unpublishes the cache.

    // Slot 1: counts elapsed ms; every full second expires released objects
    // and data whose keep time ran out.
    virtual void Update(_dword elapsed) = 0;
    // Slot 2: the cached user object of name (a bare name also under each
    // search path, the last added first), pinned and counted as a hit; null
    // when missing, when filter is given and differs from its callback, for an
    // empty name or while disabled.
    virtual void* QueryObject(const _char* name, ReleaseCallback filter) = 0;
    // Slot 3: caches user under name, pinned; an earlier, different user
    // object of that name is released with its callback. Nothing while
    // disabled.
    virtual void AddObject(const _char* name, void* user, ReleaseCallback callback, _dword size) = 0;
    // Slot 4: its user lets the object go (user null: whichever is cached); it
    // is kept for the object keep time or forgotten. 1 when it was found.
    virtual _bool ReleaseObject(const _char* name, void* user) = 0;
    // Slot 5: releases the objects of group (0: all) whose callbacks agree;
    // with force the table is emptied afterwards.
    virtual void ClearCache(_dword group, _bool force) = 0;

    // Slots 6 to 12: the render device published as "TessikRenderDevice"
    // creates the object and releases it into this cache, pinned for good.
    // 1 when it did; 0 without a device, while disabled or when it made none.
    virtual _bool PreloadDeviceResource1(const _char* name, _dword argument) = 0;
    virtual _bool PreloadDeviceResource2(const _char* name, _dword argument) = 0;
    virtual _bool PreloadDeviceResource3(const _char* name, _dword argument) = 0;
    virtual _bool PreloadDeviceResource4(const _char* name, _dword argument) = 0;
    virtual _bool PreloadDeviceResource5(const _char* name, _dword argument) = 0;
    virtual _bool PreloadDeviceResource6(const _char* name, _dword argument) = 0;
    virtual _bool PreloadDeviceResource7(const _char* name, _dword argument) = 0;

    // Slot 13: loads the resource's stored bytes into the data cache (kept for
    // the data keep time); 1 also when it is cached already as data or object.
    virtual _bool PreloadData(const _char* name) = 0;
    // Slot 14: the same with a copy of buffer instead of loading.
    virtual _bool AddData(const _char* name, const ByteBuffer& buffer) = 0;
    // Slot 15: buffer takes the cached bytes of name, which leave the cache;
    // 0 when they are not cached.
    virtual _bool TakeData(const _char* name, ByteBuffer& buffer) = 0;
    // Slot 16: frees all cached data.
    virtual void ClearData() = 0;

    // Slots 17 to 35: settings and figures (no lock).
    virtual void SetAllObjectsGroup(_dword group) = 0;
    virtual void SetObjectGroup(_dword group) = 0;
    virtual _dword GetObjectGroup() = 0;
    // Ms a released object stays cached; 0 releases it at once, -1 keeps it.
    virtual void SetObjectKeepTime(int milliseconds) = 0;
    virtual int GetObjectKeepTime() = 0;
    // Slot 22: always 0.
    virtual _dword GetReservedValue() = 0;
    virtual void SetDataKeepTime(int milliseconds) = 0;
    virtual int GetDataKeepTime() = 0;
    // 60000.
    virtual int GetDefaultKeepTime() = 0;
    virtual _dword GetObjectNumber() = 0;
    // The sum of the sizes given for cached objects, in bytes.
    virtual _dword GetObjectSize() = 0;
    virtual _dword GetDataNumber() = 0;
    virtual _dword GetDataSize() = 0;
    // Hits over lookups; 0 before the first lookup.
    virtual float GetObjectHitRate() = 0;
    virtual float GetDataHitRate() = 0;
    virtual void Enable(_bool enable) = 0;
    virtual _bool IsEnabled() = 0;
    // The keep flag of objects added from now on: a kept object stays cached
    // (unpinned) when released with object keep time 0.
    virtual void SetObjectKeepFlag(_bool keep) = 0;
    virtual _bool GetObjectKeepFlag() = 0;

    // Slot 36: the monitor panel (only the first call counts).
    virtual void SetMonitorWindow(MonitorWindow* window) = 0;
};

}
