// A stand-in for the render device that another module would publish as
// "TessikRenderDevice": an object whose virtual table is laid out by slot the
// way a module of the other compiler lays it out, with the create, release
// and bracket slots that the cache's device preloads call. Created objects
// are added to the given cache; their release is handed back to it.
#pragma once

#include "Source/Storage/Cache/IResourceCache.h"

#include <map>
#include <string>
#include <vector>

namespace StorageTest
{

class TessikRenderDevice
{
public:
    enum
    {
        _SLOT_NUMBER = 96,
        _OBJECT_SIZE = 64,
    };

    // One slot call: the slot, the name (when it took one) and the numbers.
    struct Call
    {
        int mSlot;
        std::wstring mName;
        std::vector<_dword> mNumbers;
    };

    // Publishes itself; created objects go into cache.
    explicit TessikRenderDevice(Tessik::IResourceCache& cache);
    // Unpublishes itself and frees the objects it made.
    ~TessikRenderDevice();

    TessikRenderDevice(const TessikRenderDevice&) = delete;
    TessikRenderDevice& operator=(const TessikRenderDevice&) = delete;

    // What the slots were asked, in order.
    const std::vector<Call>& Calls() const { return mCalls; }
    // 0: the create slots make nothing.
    void SetMakesObjects(bool makes) { mMakesObjects = makes; }

    // Entry points of the slots (called through the table).
    _dword Create(int slot, const _char* name, std::vector<_dword> numbers);
    _dword Release(int slot, void* object);
    void Record(int slot, std::vector<_dword> numbers);

private:
    void** mTable;  // first, as a module of the other compiler expects
    void* mSlots[_SLOT_NUMBER];
    Tessik::IResourceCache& mCache;
    std::vector<Call> mCalls;
    std::map<void*, std::wstring> mObjects;
    bool mMakesObjects;
};

}
