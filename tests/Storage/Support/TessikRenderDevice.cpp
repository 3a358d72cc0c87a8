/*
 * Acts as a render device reached through a hand-made virtual table and logs the slot calls it
 * receives. A slot call lands in a small function that forwards its slot number and arguments to
 * Create, Release or Record. Create registers an object with the cache under its name; Release
 * looks that name up again and passes the object back to the cache. The device is published from
 * constructor to destructor, and the cache must stay valid while slots are called.
 */
#include "tests/Storage/Support/TessikRenderDevice.h"

#include "Source/Common/System/Registry.h"
#include "Source/Common/System/Singletons.h"

namespace StorageTest
{

namespace
{

const _char* const _REGISTRY_NAME = L"TessikRenderDevice";

// Frees nothing: the int behind the object stays allocated until the device is destroyed.
int DeviceObjectReleased(void*, _dword, _dword)
{
    return 1;
}

// A table entry carries no slot number, so each slot gets its own instance with SLOT built in.
// Under __thiscall the callee removes the arguments from the stack, so the parameters must match
// what callers of that slot push.
template <int SLOT>
_dword __thiscall CreateByName(TessikRenderDevice* self, const _char* name)
{
    return self->Create(SLOT, name, {});
}

template <int SLOT>
_dword __thiscall CreateByZeroName(TessikRenderDevice* self, _dword zero, const _char* name)
{
    return self->Create(SLOT, name, { zero });
}

template <int SLOT>
_dword __thiscall CreateByNameArgument(TessikRenderDevice* self, const _char* name, _dword argument)
{
    return self->Create(SLOT, name, { argument });
}

template <int SLOT>
_dword __thiscall CreateByZeroNameArgument(TessikRenderDevice* self, _dword zero, const _char* name,
                                           _dword argument)
{
    return self->Create(SLOT, name, { zero, argument });
}

template <int SLOT>
_dword __thiscall ReleaseObject(TessikRenderDevice* self, void* object)
{
    return self->Release(SLOT, object);
}

_dword __thiscall Begin(TessikRenderDevice* self, _dword argument)
{
    self->Record(15, { argument });
    return 0;
}

_dword __thiscall End(TessikRenderDevice* self)
{
    self->Record(16, {});
    return 0;
}

// Logs the call and leaves the device alive.
void __thiscall DeleteSingleton(TessikRenderDevice* self, _dword flags)
{
    self->Record(0, { flags });
}

}

// The object starts with a pointer to mSlots, as one with a virtual table would; slots not filled
// below stay null.
TessikRenderDevice::TessikRenderDevice(Tessik::IResourceCache& cache)
    : mTable(mSlots), mSlots(), mCache(cache), mMakesObjects(true)
{
    mSlots[0] = (void*) &DeleteSingleton;
    mSlots[15] = (void*) &Begin;
    mSlots[16] = (void*) &End;
    mSlots[41] = (void*) &CreateByName<41>;
    mSlots[47] = (void*) &ReleaseObject<47>;
    mSlots[68] = (void*) &CreateByName<68>;
    mSlots[72] = (void*) &ReleaseObject<72>;
    mSlots[76] = (void*) &CreateByZeroName<76>;
    mSlots[78] = (void*) &ReleaseObject<78>;
    mSlots[79] = (void*) &CreateByNameArgument<79>;
    mSlots[81] = (void*) &ReleaseObject<81>;
    mSlots[82] = (void*) &CreateByZeroNameArgument<82>;
    mSlots[87] = (void*) &ReleaseObject<87>;
    mSlots[88] = (void*) &CreateByZeroName<88>;
    mSlots[91] = (void*) &ReleaseObject<91>;
    mSlots[92] = (void*) &CreateByName<92>;
    mSlots[95] = (void*) &ReleaseObject<95>;
    // Publishing reaches the proxies that exist: this module's is made first.
    Tessik::GetRenderDeviceSingleton();
    Tessik::SingletonProxy::SetSingleton(this, _REGISTRY_NAME);
}

TessikRenderDevice::~TessikRenderDevice()
{
    Tessik::SingletonProxy::SetSingleton(nullptr, _REGISTRY_NAME);
    for (const auto& object : mObjects)
        delete static_cast<int*>(object.first);
}

void TessikRenderDevice::Record(int slot, std::vector<_dword> numbers)
{
    mCalls.push_back({ slot, L"", numbers });
}

_dword TessikRenderDevice::Create(int slot, const _char* name, std::vector<_dword> numbers)
{
    mCalls.push_back({ slot, name, numbers });
    // The call is already logged at this point, even when no object is made.
    if (!mMakesObjects)
        return 0;
    // The address is the object's identity, and the cache is given it under the name.
    int* object = new int(slot);
    mObjects[object] = name;
    mCache.AddObject(name, object, &DeviceObjectReleased, _OBJECT_SIZE);
    return (_dword) object;
}

_dword TessikRenderDevice::Release(int slot, void* object)
{
    // The entry stays in mObjects after release, so the name remains known and the destructor
    // frees the memory once.
    mCalls.push_back({ slot, mObjects[object], { (_dword) object } });
    return mCache.ReleaseObject(mObjects[object].c_str(), object);
}

}
