/*
 * Creates, opens, checks, finds and removes the archives the manager works with. The create and
 * open methods mostly build an archive object, ready it under mLock and pass the outcome to Mount,
 * which either adds it to mArchives or destroys it. The file, pack and PE checks open an archive
 * without mounting it, to see whether its resources can be found already. The manager owns what
 * mArchives holds, and the order matters: Dispatch asks the last one first.
 */
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Storage/Archives/FileArchive.h"
#include "Source/Storage/Archives/HashArchive.h"
#include "Source/Storage/Archives/PEResArchive.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Pack/MemArchive.h"
#include "Source/Storage/Pack/PackArchive.h"

namespace Tessik
{

namespace
{

const _char* const _CREATE = L"Create";
const _char* const _OPEN = L"Open";

// Marks the check's answer 0 at the first resource that is found already.
_bool StopAtFoundResource(const _char* name, _dword, void* user1, void* user2)
{
    // True asks the enumeration to go on, false to stop. The search goes through the manager,
    // where the archive under check is not mounted.
    if (!static_cast<IResourceManager*>(user1)->SearchResource(name, _null, _null))
        return _true;
    *static_cast<_bool*>(user2) = _false;
    return _false;
}

}

// Takes over archive whatever the outcome, so the caller must not use it after a false answer.
// ready is the result of the create or open call, and the caller already holds mLock.
_bool ResourceManager::Mount(DataArchive* archive, _bool ready, const _char* kind, _bool create, const _char* path,
                             const _char* logicName)
{
    const _char* action = create ? _CREATE : _OPEN;
    const StringPtr shownPath(path), shownLogic(logicName);
    if (!ready)
    {
        archive->Destroy(1);
        Trace::PrintError(L"[RM] %s %s archive failed : %s => %s\r\n", action, kind, (const _char*) shownPath,
                          (const _char*) shownLogic);
        return _false;
    }
    // Appending makes this the first archive Dispatch asks, so a later mount hides equal names in
    // earlier ones.
    mArchives.Append(archive);
    Trace::Print(L"[RM] %s %s archive successful : %s => %s\r\n", action, kind, (const _char*) shownPath,
                 (const _char*) shownLogic);
    return _true;
}

_bool ResourceManager::CreateFileArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    FileArchive* archive = new FileArchive(mLock);
    return Mount(archive, archive->CreateArchive(path, logicName), L"file", _true, path, logicName);
}

_bool ResourceManager::CreatePackArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    PackArchive* archive = new PackArchive(mLock, mAsyncIO);
    return Mount(archive, archive->CreateArchive(path, logicName), L"pack", _true, path, logicName);
}

// Answers false for any input: ready is passed as false, so Mount destroys the new object and logs
// the failure. OpenHashArchive works the same way.
_bool ResourceManager::CreateHashArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    return Mount(new HashArchive(), _false, L"hash", _true, path, logicName);
}

// Nothing is built or mounted, so no lock is needed; the call logs the failure and answers false.
_bool ResourceManager::CreatePEResArchive(const _char* name, const _char* logicName)
{
    Trace::PrintError(L"[RM] Create PERes archive failed : %s => %s\r\n", (const _char*) StringPtr(name),
                      (const _char*) StringPtr(logicName));
    return _false;
}

_bool ResourceManager::CreateMemArchive(const _char* name, const _char* logicName)
{
    ScopedLock lock(mLock);
    MemArchive* archive = new MemArchive(mLock, mAsyncIO);
    return Mount(archive, archive->CreateArchive(name, logicName), L"memory", _true, name, logicName);
}

_bool ResourceManager::OpenFileArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    FileArchive* archive = new FileArchive(mLock);
    return Mount(archive, archive->OpenArchive(path, logicName), L"file", _false, path, logicName);
}

_bool ResourceManager::OpenPackArchive(const _char* path, const _char* logicName, _dword startOffset,
                                       _dword endOffset)
{
    ScopedLock lock(mLock);
    PackArchive* archive = new PackArchive(mLock, mAsyncIO);
    return Mount(archive, archive->OpenArchive(path, logicName, startOffset, endOffset), L"pack", _false, path,
                 logicName);
}

_bool ResourceManager::OpenPackArchiveReadOnly(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    PackArchive* archive = new PackArchive(mLock, mAsyncIO);
    return Mount(archive, archive->OpenArchiveReadOnly(path, logicName), L"pack", _false, path, logicName);
}

_bool ResourceManager::OpenHashArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    return Mount(new HashArchive(), _false, L"hash", _false, path, logicName);
}

_bool ResourceManager::OpenPEResArchive(const _char* name, const _char* logicName, void* module)
{
    ScopedLock lock(mLock);
    PEResArchive* archive = new PEResArchive(mLock);
    return Mount(archive, archive->OpenArchive(module, name, logicName), L"PERes", _false, name, logicName);
}

_bool ResourceManager::OpenMemArchive(const _char* name, const _char* logicName, const void* image, _dword size)
{
    ScopedLock lock(mLock);
    MemArchive* archive = new MemArchive(mLock, mAsyncIO);
    return Mount(archive, archive->OpenArchive(name, logicName, image, size), L"Mem", _false, name, logicName);
}

_bool ResourceManager::CheckArchive(DataArchive* archive, _bool opened)
{
    // An archive that did not open answers false, and an empty one true. With three resources of
    // which the second is found already, the callback passes the first, clears none at the second
    // and asks to stop.
    _bool none = opened;
    // The callback casts user1 from void* back to IResourceManager*, so exactly that pointer type
    // has to go in; a plain this could carry another address.
    if (opened)
        archive->EnumerateResource(StopAtFoundResource, static_cast<IResourceManager*>(this), &none, _null);
    archive->Destroy(1);
    return none;
}

_bool ResourceManager::CheckFileArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    FileArchive* archive = new FileArchive(mLock);
    return CheckArchive(archive, archive->OpenArchive(path, logicName));
}

_bool ResourceManager::CheckPackArchive(const _char* path, const _char* logicName)
{
    ScopedLock lock(mLock);
    PackArchive* archive = new PackArchive(mLock, mAsyncIO);
    return CheckArchive(archive, archive->OpenArchive(path, logicName, 0, 0));
}

_bool ResourceManager::CheckHashArchive(const _char*, const _char*)
{
    return _false;
}

_bool ResourceManager::CheckPEResArchive(const _char* name, const _char* logicName)
{
    ScopedLock lock(mLock);
    PEResArchive* archive = new PEResArchive(mLock);
    return CheckArchive(archive, archive->OpenArchive(_null, name, logicName));
}

// Answers true whatever is mounted: the call brings names but no image whose resources could be
// compared.
_bool ResourceManager::CheckMemArchive(const _char*, const _char*)
{
    return _true;
}

_dword ResourceManager::GetResourceNumber()
{
    ScopedLock lock(mLock);
    // A sum over the archives, so a name held by two of them counts twice. File archives are left
    // out.
    _dword number = 0;
    for (_dword index = 0; index < mArchives.Number(); index++)
        if (mArchives[index]->GetType() != IDataArchive::_TYPE_FILE)
            number += mArchives[index]->GetResourceNumber();
    return number;
}

_dword ResourceManager::GetArchiveNumber()
{
    return mArchives.Number();
}

IDataArchive* ResourceManager::GetArchive(_dword index)
{
    ScopedLock lock(mLock);
    // The manager keeps ownership: the pointer ends with the archive's removal, which another
    // thread may do once the lock is released. WriteSavedStream looks its target up again for this
    // reason.
    return index < mArchives.Number() ? mArchives[index] : _null;
}

IDataArchive* ResourceManager::FindArchive(const _char* logicName)
{
    ScopedLock lock(mLock);
    // Walks from the front, so of two archives with the same logic name the earlier mount is
    // returned, though Dispatch would ask the later one first.
    for (_dword index = 0; index < mArchives.Number(); index++)
        if (StringQuery::EqualsNoCase(mArchives[index]->GetLogicName(), StringPtr(logicName)))
            return mArchives[index];
    return _null;
}

// The caller holds mLock and has checked index. The pointer leaves the list before Destroy, so the
// list does not hold a destroyed archive.
void ResourceManager::DestroyArchive(_dword index)
{
    IDataArchive* archive = mArchives[index];
    mArchives.Remove(index);
    archive->Destroy(1);
}

_bool ResourceManager::RemoveArchive(const _char* archiveName)
{
    ScopedLock lock(mLock);
    _dword index = 0;
    if (FindArchiveByName(archiveName, &index) == _null)
        return _false;
    DestroyArchive(index);
    return _true;
}

_bool ResourceManager::RemoveArchiveByIndex(_dword index)
{
    ScopedLock lock(mLock);
    if (index >= mArchives.Number())
        return _false;
    DestroyArchive(index);
    return _true;
}

_bool ResourceManager::RemoveAllArchives()
{
    ScopedLock lock(mLock);
    while (mArchives.Number() > 0)
        DestroyArchive(0);
    return _true;
}

// Compares archive names, where FindArchive compares logic names. index is written only on a
// match, and no lock is taken here since RemoveArchive holds it.
IDataArchive* ResourceManager::FindArchiveByName(const _char* archiveName, _dword* index)
{
    for (_dword each = 0; each < mArchives.Number(); each++)
    {
        if (!StringQuery::EqualsNoCase(mArchives[each]->GetArchiveName(), StringPtr(archiveName)))
            continue;
        if (index != _null)
            *index = each;
        return mArchives[each];
    }
    return _null;
}

}
