// Test support of the version tests: binary game manifests written through a
// resource manager, one entry per package.
#pragma once

#include <string>
#include <vector>

namespace Tessik
{
class IResourceManager;
}

namespace BTTest
{

// Writes the binary manifest of version to the disk file path with one
// four-byte entry in each package; leaves manager without a manifest. 0 on
// failure.
bool WriteManifest(Tessik::IResourceManager& manager, const std::wstring& path, const char* version,
                   const std::vector<const char*>& packages);

}
