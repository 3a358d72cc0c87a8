/*
 * Measures the manifest in use by walking its entries and asking the resource manager whether each
 * name can be found. One walk serves both the plain count and the collecting one, which differ
 * only in the callable they pass for missing entries. Collect has to run before Recount, which
 * looks only at the remembered entries and shortens that list.
 */
#include "VKShell/Update/VKShellUpdateManifest.h"

#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace VKShellUpdate
{

namespace
{

// Walks the manifest in use: every entry's size counts into total, a missing
// one's into missing, and each missing entry goes to found (when given).
template <typename Found>
void WalkManifest(_dword& total, _dword& missing, Found found)
{
    // Zeroed before the manager is tested, so callers get 0 for both without one.
    total = 0;
    missing = 0;
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return;
    _dword size = 0;
    Tessik::MD5Code checksum;
    for (const _char* name = resources->GetFirstManifestEntry(&size, &checksum); name != _null && name[0] != 0;
         name = resources->GetNextManifestEntry(&size, &checksum))
    {
        total += size;
        if (resources->SearchResource(name, 0, 0))
            continue;
        missing += size;
        found(name, size);
    }
}

}

void CountManifestFiles(_dword& total, _dword& missing)
{
    WalkManifest(total, missing, [](const _char*, _dword) {});
}

void MissingManifestFiles::Collect(_dword& total, _dword& missing)
{
    mEntries.Clear();
    WalkManifest(total, missing, [this](const _char* name, _dword size) {
        Entry entry;
        entry.mName = name;
        entry.mSize = size;
        mEntries.Append(entry);
    });
}

_dword MissingManifestFiles::Recount()
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return 0;
    // Compacts in place and keeps the order: with A, B, C listed and B found, C moves to slot 1,
    // kept ends at 2 and the last slot is removed.
    _dword kept = 0, missing = 0;
    for (_dword index = 0; index < mEntries.Number(); index++)
    {
        if (resources->SearchResource(mEntries[index].mName, 0, 0))
            continue;
        missing += mEntries[index].mSize;
        if (kept != index)
            mEntries[kept] = mEntries[index];
        kept++;
    }
    while (mEntries.Number() > kept)
        mEntries.Remove(mEntries.Number() - 1);
    return missing;
}

}
