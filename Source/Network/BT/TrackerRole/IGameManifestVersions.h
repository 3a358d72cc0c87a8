// Tessik::IGameManifestVersions: the tracker's table of game-manifest
// versions: per product (lower-cased, in ascending order) the registered
// versions, highest version number first. It answers manifest requests by
// product and selector ("latest" in any letter case, or a version text) and
// registers versions from manifests through the resource manager. Not
// thread-safe: the owning session's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

namespace Tessik
{

class IResourceManager;

// One registered version: its record and its version number.
struct GameManifestVersion
{
    GameMainManifestInfo mInfo;
    _dword mNumber;

    GameManifestVersion() : mNumber(0) {}
};

typedef Array<GameManifestVersion> GameManifestVersionArray;

class IGameManifestVersions
{
public:
    virtual ~IGameManifestVersions() {}

    // The versions of product (looked up lower-cased); when missing and create
    // is set, a new empty array inserted in product order; else null. The
    // pointer stays valid until the next product is inserted or Clear.
    virtual GameManifestVersionArray* FindProductVersions(StringPtr product, _bool create) = 0;
    // "latest" (any case): the highest entry, null when there is none. Any
    // other text: the entry of its version number; when missing and create is
    // set, a new entry (the text, its number, size 0) inserted in order; else
    // null. The pointer stays valid until versions changes.
    virtual GameManifestVersion* FindVersion(StringPtr version, GameManifestVersionArray& versions,
                                             _bool create) = 0;
    // Fills the file fields of entry.
    virtual void SetVersionFile(GameManifestVersion& entry, const MD5Code& hash, _dword size, StringPtr file,
                                StringPtr date) = 0;
    // Adds a package name unless entry lists it already (kept in name order).
    virtual void AddPackName(GameManifestVersion& entry, StringPtr name) = 0;
    // Registers the manifest at the product's mount path followed by file:
    // loads it, finds or creates the product's entry of its version and, while
    // that entry has no file yet, records the manifest's size, checksum, the
    // file name and the package names (the list emptied first). The manager's
    // manifest is cleared again afterwards. 0 when the manifest did not load
    // or has no file (an assertion report), else 1.
    virtual _bool Register(IResourceManager& manager, StringPtr product, StringPtr file) = 0;
    // The record of product matching selector without creating anything, or
    // null.
    virtual const GameMainManifestInfo* Find(StringPtr product, StringPtr selector) = 0;
    // Forgets every product.
    virtual void Clear() = 0;
};

// An empty table, owned by the caller (delete it).
IGameManifestVersions* CreateGameManifestVersions();

// The sortable number of a version text: the text read as a single-precision
// decimal x, then x * 1000 + 0.5 truncated ("1.025" 1025, "2.1" 2100,
// "1.9996" 2000). A text that is not a finite number from 0 to 4294967 gives 0.
_dword GameManifestVersionNumber(StringPtr version);

}
