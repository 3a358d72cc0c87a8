// ToolCommon::VersionsFolder: the game versions of a versions folder, laid
// out as the pack tool makes them: one sub-folder per product (its name a
// plain name component), holding the version manifests ("*.qlmf") and the
// pack archives ("PACKAGE.qlp"). The tracker and the seeder serve the same
// folder: both mount it and share its files; the tracker also registers the
// manifests.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{
class IBTSession;
class IResourceManager;
}

namespace ToolCommon
{

class VersionsFolder
{
public:
    explicit VersionsFolder(Tessik::StringPtr folder);

    // Mounts every product in mount mode 1, where a product's name is its
    // mount path: the product folder under the product's name, then each of
    // its packs under "product\package". A folder or pack whose name could
    // leave the versions folder, or that does not open, is left out. Returns
    // the number of products mounted.
    _dword Mount(Tessik::IResourceManager& resources);
    // The mounted products, in the order found.
    const Tessik::Array<Tessik::String>& GetProducts() const { return mProducts; }
    // The manifest file names (without folder) of a product's folder.
    Tessik::Array<Tessik::String> FindManifests(Tessik::StringPtr product) const;
    // Shares every manifest and every packed file of the mounted products
    // with session, each under its product, named as that product's clients
    // name it ("package\file" for a packed file). Needs the published
    // resource manager. Returns the number of files shared.
    _dword Share(Tessik::IBTSession& session, Tessik::IResourceManager& resources) const;

private:
    // The names of the entries of the pattern under the folder: files, or
    // else sub-folders that are no links; only plain name components.
    Tessik::Array<Tessik::String> FindEntries(Tessik::StringPtr pattern, _bool folders) const;
    // The packages of a product: its pack file names without ".qlp".
    Tessik::Array<Tessik::String> FindPackages(Tessik::StringPtr product) const;
    void MountPacks(Tessik::IResourceManager& resources, Tessik::StringPtr product) const;
    _dword SharePackage(Tessik::IBTSession& session, Tessik::IResourceManager& resources, Tessik::StringPtr product,
                        Tessik::StringPtr package) const;

    Tessik::String mFolder;
    Tessik::Array<Tessik::String> mProducts;
};

}
