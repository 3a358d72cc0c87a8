/*
 * Finds and lists resources of one type in a module through the Windows resource functions.
 * OpenArchive must settle mModule first: a counted reference to a loaded module, a file mapped as
 * data, or null for the program. Lookups and walks then use that handle under the storage lock,
 * and the destructor gives it back. Counting and enumerating share one visitor, VisitResource.
 */
#include "Source/Storage/Archives/PEResArchive.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Archives/PEResStream.h"
#include "Source/Storage/Names/ArchiveNames.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _char* const _RESOURCE_TYPE = L"TESSIKRES";

// The state of one walk over a module's resources.
struct ResourceWalk
{
    IDataArchive::EnumerateCallback mCallback;
    void* mUser1;
    void* mUser2;
    _dword mNumber;
};

BOOL CALLBACK VisitResource(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR parameter)
{
    ResourceWalk& walk = *reinterpret_cast<ResourceWalk*>(parameter);
    // Counted before the callback runs, so a callback that stops at the third resource still gives
    // 3. Without a callback the walk only counts.
    walk.mNumber++;
    if (walk.mCallback == _null)
        return TRUE;
    _char numbered[16];
    const _char* text = name;
    // A numbered resource carries its id in the pointer value itself, with no string behind it; id
    // 101 is reported as "#101", a form FindResourceW also accepts.
    if (IS_INTRESOURCE(name))
        text = StringFormatter::FormatBuffer(numbered, 16, L"#%u", (_dword) (ULONG_PTR) name);
    return walk.mCallback(text, walk.mNumber, walk.mUser1, walk.mUser2) ? TRUE : FALSE;
}

}

PEResArchive::PEResArchive(CriticalSection& storageLock) : mStorageLock(storageLock), mModule(_null)
{
}

PEResArchive::~PEResArchive()
{
    if (mModule != _null)
        ::FreeLibrary((HMODULE) mModule);
}

_bool PEResArchive::TakeModuleReference(void* module)
{
    HMODULE held = _null;
    // GetModuleHandleExW raises the module's reference count here, so each later way out must keep
    // held or free it.
    if (System::GetModuleFileName(module).Length() == 0 ||
        !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR) module, &held))
        return _false;
    if (held != (HMODULE) module)
    {
        // The address lies inside a module but is not its handle.
        ::FreeLibrary(held);
        return _false;
    }
    mModule = held;
    return _true;
}

_bool PEResArchive::MapModuleFile(StringPtr name)
{
    _char full[ArchiveNames::_NAME_BUFFER_SIZE];
    const DWORD length = ::GetFullPathNameW(name, ArchiveNames::_NAME_BUFFER_SIZE, full, _null);
    // With a buffer too small the call returns the size it needs, so a length at or above the
    // buffer size means full holds no usable path.
    if (length == 0 || length >= ArchiveNames::_NAME_BUFFER_SIZE)
        return _false;
    mModule = ::LoadLibraryExW(full, _null, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    return mModule != _null;
}

_bool PEResArchive::OpenArchive(void* module, StringPtr name, StringPtr logicName)
{
    SetNames(name, logicName);
    if (module != _null)
        return TakeModuleReference(module);
    // mModule stays null: the resource functions take that as the program's own file, and the
    // destructor has nothing to free.
    if (name.Length() == 0 || name.EqualsNoCase(L".exe"))
        return _true;
    return MapModuleFile(name);
}

_dword PEResArchive::GetType()
{
    return _TYPE_PERES;
}

_dword PEResArchive::GetResourceNumber()
{
    ScopedLock lock(mStorageLock);
    ResourceWalk walk = { _null, _null, _null, 0 };
    ::EnumResourceNamesW((HMODULE) mModule, _RESOURCE_TYPE, VisitResource, (LONG_PTR) &walk);
    return walk.mNumber;
}

IDataStream* PEResArchive::OpenResource(const _char* name)
{
    ScopedLock lock(mStorageLock);
    // The stream points into the module's bytes and takes no module reference, so it must not be
    // used after the module is unloaded.
    return PEResStream::Open(mModule, name, ArchiveNames::StreamName(mLogicName, name));
}

_bool PEResArchive::WriteResource(const _char*, const void*, _dword, const MD5Code*, volatile _dword*)
{
    return _false;
}

_bool PEResArchive::DeleteResource(const _char*)
{
    return _false;
}

_bool PEResArchive::SearchResource(const _char* name, _dword* size, MD5Code*)
{
    ScopedLock lock(mStorageLock);
    HRSRC info = ::FindResourceW((HMODULE) mModule, name, _RESOURCE_TYPE);
    const DWORD bytes = info != _null ? ::SizeofResource((HMODULE) mModule, info) : 0;
    if (bytes == 0)
        return _false;
    if (size != _null)
        *size = bytes;
    return _true;
}

_dword PEResArchive::EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress)
{
    // The callback runs while this lock is held, so a slow one holds up other users of the
    // storage.
    ScopedLock lock(mStorageLock);
    SetProgressValue(progress, 0.0f);
    ResourceWalk walk = { callback, user1, user2, 0 };
    ::EnumResourceNamesW((HMODULE) mModule, _RESOURCE_TYPE, VisitResource, (LONG_PTR) &walk);
    SetProgressValue(progress, 1.0f);
    return walk.mNumber;
}

}
