/*
 * Keeps the known manifest versions of each product, products sorted by lower-case name and
 * versions by number. Register loads a manifest through the resource manager, finds or makes the
 * entry of its version and fills it once; Find only looks up. Both go through FindProductVersions
 * and FindVersion, whose pointers lead into the arrays and hold only until the next insertion or
 * Clear.
 */
#include "Source/Network/BT/TrackerRole/GameManifestVersions.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <math.h>
#include <string.h>

namespace Tessik
{

namespace
{

// Versions kept by number, highest first.
class DescendingNumber
{
public:
    typedef _dword Lookup;

    static Lookup KeyOf(const GameManifestVersion& entry) { return entry.mNumber; }
    static int Compare(const GameManifestVersion& entry, Lookup number)
    {
        // The signs are reversed so that the ascending search and insert keep the highest first:
        // entry 2000 against 1500 gives -1 and stands before it.
        return entry.mNumber > number ? -1 : (entry.mNumber < number ? 1 : 0);
    }
};

// The largest x for which x * 1000 + 0.5 still fits 32 bits.
const float _LARGEST_VERSION = 4294967.0f;

String Lowercased(StringPtr text)
{
    String lowered(text);
    lowered.Lowercase();
    return lowered;
}

}

_dword GameManifestVersionNumber(StringPtr version)
{
    const float value = StringFormatter::StringToFloat(version);
    // Such a version gets 0, the same number as version 0.
    if (!isfinite(value) || value < 0.0f || value > _LARGEST_VERSION)
        return 0;
    // Adding 0.5 before the cut rounds to the nearest thousandth: 2.5 gives 2500. Versions that
    // differ only further down, such as 1.0001 and 1.0002, both give 1000 and share one entry.
    return (_dword) (long long) (value * 1000.0f + 0.5f);
}

GameManifestVersionArray* GameManifestVersions::FindProductVersions(StringPtr product, _bool create)
{
    const String key = Lowercased(product);
    Array<ProductVersions>::Iterator found = mProducts.SearchAscending(key);
    if (found.Valid())
        return &found->mObject2;
    if (!create)
        return _null;
    const _dword index = mProducts.InsertAscending(ProductVersions(key, GameManifestVersionArray(20, 10)));
    return &mProducts[index].mObject2;
}

GameManifestVersion* GameManifestVersions::FindVersion(StringPtr version, GameManifestVersionArray& versions,
                                                       _bool create)
{
    // Highest first makes entry 0 the latest. This word never creates an entry, even when create
    // is set.
    if (version.EqualsNoCase(L"latest"))
        return versions.Number() > 0 ? &versions[0] : _null;
    const _dword number = GameManifestVersionNumber(version);
    GameManifestVersionArray::Iterator found = versions.SearchAscending<DescendingNumber>(number);
    if (found.Valid())
        return &*found;
    if (!create)
        return _null;
    GameManifestVersion entry;
    entry.mInfo.mVersion = version;
    entry.mNumber = number;
    return &versions[versions.InsertAscending<DescendingNumber>(entry)];
}

void GameManifestVersions::SetVersionFile(GameManifestVersion& entry, const MD5Code& hash, _dword size,
                                          StringPtr file, StringPtr date)
{
    ::memcpy(entry.mInfo.mHash, &hash, sizeof(entry.mInfo.mHash));
    entry.mInfo.mSize = size;
    entry.mInfo.mFile = file;
    entry.mInfo.mDate = date;
}

void GameManifestVersions::AddPackName(GameManifestVersion& entry, StringPtr name)
{
    Array<String>& packages = entry.mInfo.mPackages;
    // A name already present is skipped, and the sorted insert keeps this search valid.
    if (!packages.SearchAscending(name).Valid())
        packages.InsertAscending(String(name));
}

_bool GameManifestVersions::Register(IResourceManager& manager, StringPtr product, StringPtr file)
{
    String path(manager.GetMountPath(product));
    // No separator is added between the mount path and the file.
    path += file;
    if (!manager.LoadManifest(path, _null, 0))
    {
        Trace::Assert(L"resmgr->LoadManifest( mountpath )", TESSIK_WIDEN(__FILE__), __LINE__);
        return _false;
    }
    GameManifestVersionArray* versions = FindProductVersions(product, _true);
    GameManifestVersion* entry = FindVersion(manager.GetManifestVersion(), *versions, _true);
    // A size other than 0 marks a filled entry, so the first file registered for a version stays.
    // When filling fails on a new entry, the entry remains but a later Register can try again.
    const _bool filled = entry->mInfo.mSize != 0 || FillFromManifest(manager, path, file, *entry);
    // Only now, since filling reads the package names from the loaded manifest; a failed fill
    // clears it as well.
    manager.ClearManifest();
    return filled;
}

_bool GameManifestVersions::FillFromManifest(IResourceManager& manager, StringPtr path, StringPtr file,
                                             GameManifestVersion& entry)
{
    _dword size = 0;
    MD5Code hash;
    // Size and hash are those of the manifest file itself, not of its packages.
    if (!manager.SearchResource(path, &size, &hash))
    {
        Trace::Assert(L"resmgr->SearchResource( mountpath, &filesize, &hashcode )", TESSIK_WIDEN(__FILE__), __LINE__);
        return _false;
    }
    SetVersionFile(entry, hash, size, file, L"");
    entry.mInfo.mPackages.RemoveAll();
    for (_dword index = 0; index < manager.GetPackageNumber(); index++)
        AddPackName(entry, manager.GetPackageName(index));
    return _true;
}

const GameMainManifestInfo* GameManifestVersions::Find(StringPtr product, StringPtr selector)
{
    // Looking up an unknown product or version adds nothing.
    GameManifestVersionArray* versions = FindProductVersions(product, _false);
    GameManifestVersion* entry = versions != _null ? FindVersion(selector, *versions, _false) : _null;
    return entry != _null ? &entry->mInfo : _null;
}

void GameManifestVersions::Clear()
{
    mProducts.Clear();
}

IGameManifestVersions* CreateGameManifestVersions()
{
    return new GameManifestVersions();
}

}
