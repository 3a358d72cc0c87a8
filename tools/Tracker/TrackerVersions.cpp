// The game versions of the tracker: the versions folder is mounted, every
// manifest in it registered and every version file shared.
#include "tools/Tracker/Tracker.h"

#include "tools/Common/ToolOutput.h"
#include "tools/Common/VersionsFolder.h"

#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Session/IBTSession.h"

namespace TrackerTool
{

namespace
{

// Registers the manifests of the mounted product; returns how many.
_dword RegisterProduct(Tessik::IBTSession& session, const ToolCommon::VersionsFolder& versions,
                       Tessik::StringPtr product)
{
    const Tessik::Array<Tessik::String> manifests = versions.FindManifests(product);
    _dword registered = 0;
    for (_dword index = 0; index < manifests.Number(); index++)
    {
        if (!session.RegisterGameMainManifest(product.Text(), manifests[index]))
            continue;
        ToolCommon::Print(L"[TRACKER] Version %s\\%s registered\r\n", Tessik::TraceText(product).Get(),
                          Tessik::TraceText(manifests[index]).Get());
        registered++;
    }
    return registered;
}

}

_dword RegisterVersions(Tessik::IBTSession& session, Tessik::IResourceManager& resources, Tessik::StringPtr folder)
{
    ToolCommon::VersionsFolder versions(folder);
    versions.Mount(resources);
    const Tessik::Array<Tessik::String>& products = versions.GetProducts();
    _dword registered = 0;
    for (_dword index = 0; index < products.Number(); index++)
        registered += RegisterProduct(session, versions, products[index]);
    const _dword shared = versions.Share(session, resources);
    ToolCommon::Print(L"[TRACKER] %u version files shared\r\n", shared);
    return registered;
}

}
