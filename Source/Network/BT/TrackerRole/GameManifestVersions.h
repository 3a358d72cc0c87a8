// Tessik::GameManifestVersions: the version table behind
// IGameManifestVersions (see there).
#pragma once

#include "Common/Pair.h"
#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"

namespace Tessik
{

// Stores each product as a pair of its name and its own version array, so a lookup takes two
// steps: FindProductVersions picks the array, then FindVersion searches only that array.
class GameManifestVersions : public IGameManifestVersions
{
public:
    GameManifestVersionArray* FindProductVersions(StringPtr product, _bool create) override;
    GameManifestVersion* FindVersion(StringPtr version, GameManifestVersionArray& versions, _bool create) override;
    void SetVersionFile(GameManifestVersion& entry, const MD5Code& hash, _dword size, StringPtr file,
                        StringPtr date) override;
    void AddPackName(GameManifestVersion& entry, StringPtr name) override;
    _bool Register(IResourceManager& manager, StringPtr product, StringPtr file) override;
    const GameMainManifestInfo* Find(StringPtr product, StringPtr selector) override;
    void Clear() override;

private:
    typedef Pair<String, GameManifestVersionArray> ProductVersions;

    // Records the manifest now loaded in manager (found at path) into entry.
    _bool FillFromManifest(IResourceManager& manager, StringPtr path, StringPtr file, GameManifestVersion& entry);

    // The version arrays lie inside the pairs, so an insertion that moves the pairs moves the
    // arrays too. This is why a pointer from FindProductVersions must not be kept across the
    // creation of another product.
    Array<ProductVersions> mProducts;
};

}
