/*
 * Adds up the sizes of the manifest's entries, and separately of those the resource manager does
 * not find; both results are sums of sizes, not numbers of files.
 */
#include "VKShellUpdateManifest.h"

#include "Common/MD5.h"
#include "Common/Singletons.h"
#include "Storage/IResourceManager.h"

namespace VKShellUpdate
{

void CountManifestFiles(_dword& total, _dword& missing)
{
    // Set before the manager is fetched, so without one both read 0.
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
        if (!resources->SearchResource(name, 0, 0))
            missing += size;
    }
}

}
