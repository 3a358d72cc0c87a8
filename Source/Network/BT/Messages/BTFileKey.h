// File keys and string pairs of the peer-to-peer messages. A file key is a
// product, a colon and a file name (without a colon: a file of no product); a
// string pair is a file name followed by its product. The receiver turns
// either into a resource path: the product's mount path, then the file name.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class IResourceManager;

namespace BTFileKey
{

// Writes file and product, each with its NUL, into the 1008-byte area at
// buffer: the file name (with its NUL) is cut to the area, the product to
// what remains; the last unit copied of each is a NUL. Returns the bytes
// written.
_dword WriteStringPair(void* buffer, StringPtr file, StringPtr product);

// The resource path of a received string pair: without a product the file
// name itself; with one, the product's mount path followed by the file name
// (empty when the file name is empty). Resources may be null: no mount path.
void ResolveStringPair(StringPtr file, StringPtr product, _bool hasproduct, IResourceManager* resources,
                       String& path);

// Splits key at its first colon into product and resource path (the
// product's mount path followed by the rest); without a colon the product is
// empty and the path is the key.
void ResolveFileKey(StringPtr key, IResourceManager* resources, String& product, String& path);

// The key a session with the mount prefix sends for name: prefix, colon and
// name when the prefix is not empty and the name holds no colon; else name.
String MakeFileKey(StringPtr prefix, StringPtr name);

}

}
