// The versions folder: products found on disk, mounted, and their files
// shared the way a client of the product asks for them (the product's mount
// path followed by the manifest's file name or by "package\file").
#include "tools/Common/VersionsFolder.h"

#include "Source/Common/Files/FileFinder.h"
#include "Source/Network/BT/Session/IBTSession.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Names/ResourceName.h"

namespace ToolCommon
{

namespace
{

const _char* const _PACK_EXTENSION = L".qlp";
// Counted in characters without the NUL; it must change together with the extension, since
// FindPackages cuts names by it.
const _dword _PACK_EXTENSION_LENGTH = 4;

// Callback for EnumerateArchive: user1 is the array of names that SharePackage passes in.
_bool CollectName(const _char* name, _dword, void* user1, void*)
{
    static_cast<Tessik::Array<Tessik::String>*>(user1)->Append(Tessik::String(name));
    return _true;
}

// Joins two parts with a backslash: "demo" and "base" give "demo\base". MountPacks names an
// archive with it and SharePackage finds the archive by the same name, so both must keep using it.
// SharePackage also joins a package and a file name with it.
Tessik::String PackLogicName(Tessik::StringPtr product, Tessik::StringPtr package)
{
    Tessik::String logic;
    logic.Format(L"%s\\%s", product.Text(), package.Text());
    return logic;
}

}

VersionsFolder::VersionsFolder(Tessik::StringPtr folder) : mFolder(folder.Text())
{
}

Tessik::Array<Tessik::String> VersionsFolder::FindEntries(Tessik::StringPtr pattern, _bool folders) const
{
    Tessik::Array<Tessik::String> names;
    Tessik::String path;
    path.Format(L"%s\\%s", (const _char*) mFolder, pattern.Text());
    Tessik::FileFinder finder;
    Tessik::FileInfo info;
    for (_bool found = finder.FindFirst(path, info); found; found = finder.FindNext(info))
    {
        // The names found become parts of later paths and of mount names, so dot entries, links
        // and names that are no plain component are passed over here, for files as well as for
        // folders.
        if (info.IsFolder() != folders || info.IsDotEntry() || info.IsLink() ||
            !Tessik::ResourceName::IsSafeComponent(info.mName))
            continue;
        names.Append(info.mName);
    }
    return names;
}

// The folder is searched anew on each call, so a manifest added since Mount is listed too.
Tessik::Array<Tessik::String> VersionsFolder::FindManifests(Tessik::StringPtr product) const
{
    Tessik::String pattern;
    pattern.Format(L"%s\\*.qlmf", product.Text());
    return FindEntries(pattern, _false);
}

Tessik::Array<Tessik::String> VersionsFolder::FindPackages(Tessik::StringPtr product) const
{
    Tessik::String pattern;
    pattern.Format(L"%s\\*%s", product.Text(), _PACK_EXTENSION);
    const Tessik::Array<Tessik::String> files = FindEntries(pattern, _false);
    Tessik::Array<Tessik::String> packages;
    for (_dword index = 0; index < files.Number(); index++)
    {
        const Tessik::String& file = files[index];
        // Cutting a fixed length is right only for a name that really ends in the extension, in
        // whatever case. "base.qlp" has 8 characters and gives "base"; a file named just ".qlp" is
        // left out, as its package name would be empty.
        if (file.Length() > _PACK_EXTENSION_LENGTH &&
            Tessik::StringPtr(file.Text() + file.Length() - _PACK_EXTENSION_LENGTH).EqualsNoCase(_PACK_EXTENSION))
            packages.Append(Tessik::String(file.Text(), file.Length() - _PACK_EXTENSION_LENGTH));
    }
    return packages;
}

_dword VersionsFolder::Mount(Tessik::IResourceManager& resources)
{
    // Set before the first archive is opened, because the logic names used below count on this
    // mode.
    resources.SetMountMode(1);
    const Tessik::Array<Tessik::String> products = FindEntries(L"*", _true);
    for (_dword index = 0; index < products.Number(); index++)
    {
        Tessik::String path;
        path.Format(L"%s\\%s", (const _char*) mFolder, (const _char*) products[index]);
        // A product whose folder does not open gets no packs mounted and no place in mProducts, so
        // Share passes it over too.
        if (!resources.OpenFileArchive(path, products[index]))
            continue;
        mProducts.Append(products[index]);
        MountPacks(resources, products[index]);
    }
    // Counts the whole list, which is not cleared at the start: a second call would add its
    // products to those of the first.
    return mProducts.Number();
}

// Packs are mounted after their product's folder: the newer archive takes a
// packed file's name first.
void VersionsFolder::MountPacks(Tessik::IResourceManager& resources, Tessik::StringPtr product) const
{
    const Tessik::Array<Tessik::String> packages = FindPackages(product);
    for (_dword index = 0; index < packages.Number(); index++)
    {
        Tessik::String path;
        path.Format(L"%s\\%s\\%s%s", (const _char*) mFolder, product.Text(), (const _char*) packages[index],
                    _PACK_EXTENSION);
        // The result is not needed here: for a pack that did not open, SharePackage looks up the
        // name, finds no archive and counts 0 files.
        resources.OpenPackArchive(path, PackLogicName(product, packages[index]), 0, 0);
    }
}

_dword VersionsFolder::SharePackage(Tessik::IBTSession& session, Tessik::IResourceManager& resources,
                                    Tessik::StringPtr product, Tessik::StringPtr package) const
{
    Tessik::IDataArchive* archive = resources.FindArchive(PackLogicName(product, package));
    if (archive == nullptr)
        return 0;
    Tessik::Array<Tessik::String> names;
    // The names are gathered first and shared after the enumeration has ended, so the session is
    // not called from inside the callback.
    resources.EnumerateArchive(archive->GetArchiveName(), CollectName, &names, nullptr, nullptr);
    _dword shared = 0;
    for (_dword index = 0; index < names.Number(); index++)
    {
        // File "a.dat" of package "base" in product "demo" is shared under "demo" as "base\a.dat".
        // A file that the session refuses is not counted, and the rest still get their turn.
        if (session.ShareMountedFile(product.Text(), PackLogicName(package, names[index])))
            shared++;
    }
    return shared;
}

// Walks mProducts, so Mount must have run before; without it the result is 0. For each product the
// manifests come first, then the files of its packs.
_dword VersionsFolder::Share(Tessik::IBTSession& session, Tessik::IResourceManager& resources) const
{
    _dword shared = 0;
    for (_dword index = 0; index < mProducts.Number(); index++)
    {
        const Tessik::String& product = mProducts[index];
        const Tessik::Array<Tessik::String> manifests = FindManifests(product);
        for (_dword manifest = 0; manifest < manifests.Number(); manifest++)
        {
            if (session.ShareMountedFile(product, manifests[manifest]))
                shared++;
        }
        const Tessik::Array<Tessik::String> packages = FindPackages(product);
        for (_dword package = 0; package < packages.Number(); package++)
            shared += SharePackage(session, resources, product, packages[package]);
    }
    return shared;
}

}
