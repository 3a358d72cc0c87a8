/*
 * Builds a product's folder text, "abc" giving "abc\", in one member that every FolderOf call
 * overwrites. HasFolder decides first.
 */
#include "Source/Storage/Manager/ProductMountPath.h"

#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

_bool ProductMountPath::HasFolder(StringPtr product) const
{
    return mMode == 1 && product.Length() > 0 && ResourceName::IsSafeComponent(product);
}

const _char* ProductMountPath::FolderOf(StringPtr product)
{
    mPath = product;
    mPath += L"\\";
    return mPath;
}

}
