/*
 * Turns a requested resource name into the path it is stored under. The name is first
 * alias-expanded or joined to a folder and normalised into the calling thread's buffer;
 * FinishResolve then rewrites that buffer in place through the manifest and the path maps. Both
 * entry points hold mLock across all steps, and FinishResolve relies on that. A name that is too
 * long yields the empty text.
 */
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

namespace
{

// The calling thread's resolve buffer: one resolution's result stays valid
// until the same thread resolves again, whatever other threads do.
_char* ResolveBuffer()
{
    static thread_local _char sBuffer[ResourceName::_MAX_LENGTH];
    return sBuffer;
}

const _char* RefuseLongName(_char* buffer)
{
    // Ending the text at once hides whatever the failed copy left in the buffer.
    buffer[0] = 0;
    Trace::PrintError(L"[RM] Resource name refused: %d characters or more\r\n", ResourceName::_MAX_LENGTH);
    return buffer;
}

}

const _char* ResourceManager::FinishResolve(_char* buffer)
{
    // The manifest comes first, so the path maps see the real name: "a.txt" stored in package
    // "pack" is looked up there as "pack\a.txt".
    if (const ManifestEntry* entry = mManifest.FindByLogicName(buffer))
        ResourceName::CopyNormalised(entry->mRealName, buffer);
    const _char* mapped = mPathMaps.Map(buffer);
    // Getting the buffer itself back means there is nothing to copy.
    if (mapped != buffer && !ResourceName::CopyNormalised(mapped, buffer))
        return RefuseLongName(buffer);
    return buffer;
}

const _char* ResourceManager::ResolveName(const _char* name)
{
    ScopedLock lock(mLock);
    _char* buffer = ResolveBuffer();
    const StringPtr text(name);
    _bool fits;
    if (text[0] == L'$')
    {
        // One character more than a name may have shows an expansion that
        // was cut.
        _char expanded[ResourceName::_MAX_LENGTH + 1];
        fits = ResourceName::CopyNormalised(mAliases.Expand(text, expanded, ResourceName::_MAX_LENGTH + 1), buffer);
    }
    else
        fits = ResourceName::CopyNormalised(text, buffer);
    return fits ? FinishResolve(buffer) : RefuseLongName(buffer);
}

const _char* ResourceManager::ResolvePathName(const _char* folder, const _char* name)
{
    ScopedLock lock(mLock);
    _char* buffer = ResolveBuffer();
    // No alias is expanded on this route, even when the folder starts with "$".
    return ResourceName::JoinNormalised(folder, name, buffer) ? FinishResolve(buffer) : RefuseLongName(buffer);
}

const _char* ResourceManager::GetFoundResourceName(const _char* name)
{
    ScopedLock lock(mLock);
    // The text lives in the shared mFoundName, not in the thread's buffer.
    return SearchResource(name, _null, _null) ? (const _char*) mFoundName : StringQuery::EmptyText();
}

}
