// Device preloads: the render device that another module publishes as
// "TessikRenderDevice" creates an object and releases it again while the
// object keep time is -1, so that its release lands in this cache as a
// pinned, kept object. The device is reached by virtual slot, the way a
// module of the other compiler lays it out.
#include "Source/Storage/Cache/ResourceCache.h"

namespace Tessik
{

namespace
{

// How a kind's create operation takes its arguments.
enum
{
    _FORM_NAME,
    _FORM_ZERO_NAME,
    _FORM_NAME_ARGUMENT,
    _FORM_ZERO_NAME_ARGUMENT,
};

enum
{
    _SLOT_BEGIN = 15,  // (argument), before the first two kinds
    _SLOT_END = 16,    // (), after them
};

struct DeviceKind
{
    _dword mCreate;
    _dword mRelease;
    _dword mForm;
    _bool mBracketed;
};

const DeviceKind sKinds[] = {
    { 41, 47, _FORM_NAME, _true },
    { 68, 72, _FORM_NAME, _true },
    { 76, 78, _FORM_ZERO_NAME, _false },
    { 79, 81, _FORM_NAME_ARGUMENT, _false },
    { 82, 87, _FORM_ZERO_NAME_ARGUMENT, _false },
    { 88, 91, _FORM_ZERO_NAME, _false },
    { 92, 95, _FORM_NAME, _false },
};

// Calls the device's virtual slot with the member calling convention.
template <typename... Arguments>
_dword CallSlot(void* device, _dword slot, Arguments... arguments)
{
    typedef _dword(__attribute__((thiscall)) * Function)(void*, Arguments...);
    void** table = *reinterpret_cast<void***>(device);
    return reinterpret_cast<Function>(table[slot])(device, arguments...);
}

void* CreateOnDevice(void* device, const DeviceKind& kind, const _char* name, _dword argument)
{
    switch (kind.mForm)
    {
    case _FORM_ZERO_NAME:
        return (void*) CallSlot(device, kind.mCreate, (_dword) 0, name);
    case _FORM_NAME_ARGUMENT:
        return (void*) CallSlot(device, kind.mCreate, name, argument);
    case _FORM_ZERO_NAME_ARGUMENT:
        return (void*) CallSlot(device, kind.mCreate, (_dword) 0, name, argument);
    default:
        return (void*) CallSlot(device, kind.mCreate, name);
    }
}

}

_bool ResourceCache::PreloadDevice(_dword kind, const _char* name, _dword argument)
{
    void* device = GetRenderDeviceSingleton();
    if (!mEnabled || device == _null)
        return _false;
    ScopedLock lock(mLock);
    const DeviceKind& chosen = sKinds[kind - 1];
    if (chosen.mBracketed)
        CallSlot(device, _SLOT_BEGIN, argument);
    void* object = CreateOnDevice(device, chosen, name, argument);
    if (object != _null)
    {
        const int keepTime = mObjectKeepTime;
        mObjectKeepTime = _KEEP_PINNED;
        CallSlot(device, chosen.mRelease, object);
        mObjectKeepTime = keepTime;
    }
    if (chosen.mBracketed)
        CallSlot(device, _SLOT_END);
    return object != _null;
}

_bool ResourceCache::PreloadDeviceResource1(const _char* name, _dword argument)
{
    return PreloadDevice(1, name, argument);
}

_bool ResourceCache::PreloadDeviceResource2(const _char* name, _dword argument)
{
    return PreloadDevice(2, name, argument);
}

_bool ResourceCache::PreloadDeviceResource3(const _char* name, _dword argument)
{
    return PreloadDevice(3, name, argument);
}

_bool ResourceCache::PreloadDeviceResource4(const _char* name, _dword argument)
{
    return PreloadDevice(4, name, argument);
}

_bool ResourceCache::PreloadDeviceResource5(const _char* name, _dword argument)
{
    return PreloadDevice(5, name, argument);
}

_bool ResourceCache::PreloadDeviceResource6(const _char* name, _dword argument)
{
    return PreloadDevice(6, name, argument);
}

_bool ResourceCache::PreloadDeviceResource7(const _char* name, _dword argument)
{
    return PreloadDevice(7, name, argument);
}

}
