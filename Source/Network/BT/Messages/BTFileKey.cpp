/*
 * Packs file names and products for messages and turns received ones back into resource paths.
 * WriteStringPair and MakeFileKey build what is sent, ResolveStringPair and ResolveFileKey take it
 * apart. Both resolvers put the mount path directly before the file name and add no separator.
 */
#include "Source/Network/BT/Messages/BTFileKey.h"

#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <string.h>

namespace Tessik
{

namespace
{

// Copies text with its NUL into room bytes at target, cut so that the last
// unit copied is a NUL; the bytes written (0 when not even a NUL fits).
_dword CopyCut(_byte* target, _dword room, StringPtr text)
{
    const _dword units = room / sizeof(_char);
    if (units == 0)
        return 0;
    // The 1008-byte area holds 504 units: a 600-character name is cut to 503 characters and a NUL,
    // which leaves no room, so nothing at all is written for the product.
    const _dword whole = text.Length() + 1;
    const _dword copied = whole < units ? whole : units;
    memcpy(target, text.Text(), (copied - 1) * sizeof(_char));
    const _char terminator = 0;
    memcpy(target + (copied - 1) * sizeof(_char), &terminator, sizeof(_char));
    return copied * sizeof(_char);
}

const _char* MountPath(IResourceManager* resources, StringPtr product)
{
    return resources != _null ? resources->GetMountPath(product) : L"";
}

}

_dword BTFileKey::WriteStringPair(void* buffer, StringPtr file, StringPtr product)
{
    _byte* area = static_cast<_byte*>(buffer);
    const _dword first = CopyCut(area, BTMessage::_STRING_PAIR_AREA, file);
    return first + CopyCut(area + first, BTMessage::_STRING_PAIR_AREA - first, product);
}

void BTFileKey::ResolveStringPair(StringPtr file, StringPtr product, _bool hasproduct, IResourceManager* resources,
                                  String& path)
{
    if (!hasproduct)
    {
        path = file.Text();
        return;
    }
    path = L"";
    if (file.Length() == 0)
        return;
    path = MountPath(resources, product);
    path += file.Text();
}

void BTFileKey::ResolveFileKey(StringPtr key, IResourceManager* resources, String& product, String& path)
{
    // For "game:data/a.pak" the colon is at 4: the product is "game" and the path is its mount
    // path followed by "data/a.pak".
    const _dword colon = key.IndexOf(L':');
    if (colon == (_dword) -1)
    {
        product = L"";
        path = key.Text();
        return;
    }
    product.Copy(key.Text(), colon);
    path = MountPath(resources, product);
    path += key.Text() + colon + 1;
}

String BTFileKey::MakeFileKey(StringPtr prefix, StringPtr name)
{
    // A name with a colon already carries its product; with another prefix in front,
    // ResolveFileKey would split at the wrong colon.
    if (prefix.Length() == 0 || name.IndexOf(L':') != (_dword) -1)
        return String(name.Text());
    String key(prefix.Text());
    key += L":";
    key += name.Text();
    return key;
}

}
