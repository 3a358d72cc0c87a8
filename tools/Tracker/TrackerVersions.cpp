// The game versions of the tracker: every sub-folder of the versions folder
// whose name is a plain name component is a product, mounted under its own
// name, and every manifest in it is registered.
#include "Tracker.h"

#include "Common/Console.h"
#include "Common/FileFinder.h"
#include "Network/BT/IBTSession.h"
#include "Storage/IResourceManager.h"
#include "Storage/ResourceName.h"

namespace TrackerTool
{

namespace
{

// Registers the manifests of the mounted product; returns how many.
_dword RegisterProduct(Tessik::IBTSession& session, Tessik::StringPtr folder, Tessik::StringPtr product)
{
    Tessik::String pattern;
    pattern.Format(L"%s\\%s\\*.qlmf", (const _char*) folder, (const _char*) product);
    Tessik::FileFinder finder;
    Tessik::FileInfo info;
    _dword registered = 0;
    for (_bool found = finder.FindFirst(pattern, info); found; found = finder.FindNext(info))
    {
        if (info.IsFolder() || !session.RegisterGameMainManifest(product, info.mName))
            continue;
        Tessik::Console::Print(L"[TRACKER] Version %s\\%s registered\r\n", (const _char*) product,
                               (const _char*) info.mName);
        registered++;
    }
    return registered;
}

}

_dword RegisterVersions(Tessik::IBTSession& session, Tessik::IResourceManager& resources, Tessik::StringPtr folder)
{
    resources.SetMountMode(1);
    Tessik::String pattern;
    pattern.Format(L"%s\\*", (const _char*) folder);
    Tessik::FileFinder finder;
    Tessik::FileInfo info;
    _dword registered = 0;
    for (_bool found = finder.FindFirst(pattern, info); found; found = finder.FindNext(info))
    {
        if (!info.IsFolder() || info.IsDotEntry() || info.IsLink() ||
            !Tessik::ResourceName::IsSafeComponent(info.mName))
            continue;
        Tessik::String path;
        path.Format(L"%s\\%s", (const _char*) folder, (const _char*) info.mName);
        if (resources.OpenFileArchive(path, info.mName))
            registered += RegisterProduct(session, folder, info.mName);
    }
    return registered;
}

}
