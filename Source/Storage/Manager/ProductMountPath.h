// Tessik::ProductMountPath: where the resources of a product are mounted. In
// mount mode 1 a product has a folder of its own below the root, its name
// and "\"; in any other mode products share the root (the empty text). A
// product name comes from a tracker: it becomes one folder, never more. Not
// thread-safe: the resource manager's lock guards the folder text.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ProductMountPath
{
public:
    ProductMountPath() : mMode(0), mPath() {}

    void SetMode(_dword mode) { mMode = mode; }
    // 1 when product gets a folder of its own: mode 1 and a non-empty name
    // that is one safe folder name.
    _bool HasFolder(StringPtr product) const;
    // The folder of a product that HasFolder; valid until the next call.
    const _char* FolderOf(StringPtr product);

private:
    _dword mMode;
    String mPath;
};

}
