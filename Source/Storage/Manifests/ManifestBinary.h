// Tessik::ManifestBinary: the binary manifest format (little-endian, texts
// UTF-16 with a zero terminator): "QLMF", format version 1, name, version, a
// reserved 0, the package count and names, then entries to the end of the
// data: logic name, package ("" for none), checksum (16 bytes), content
// checksum (16 bytes), size, flags ((flag code << 16) | needed).
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ByteBuffer;
class Manifest;
class ManifestSink;

class ManifestBinary
{
public:
    enum
    {
        _VERSION = 1,
        // Bytes of an entry after its two texts.
        _ENTRY_TAIL_SIZE = 40,
    };

    // 1 when data begins with "QLMF" and the format version (at least 9 bytes).
    static _bool IsBinary(const void* data, _dword size);
    // Reads buffer (from its cursor) into manifest, replacing it or merging
    // into it; 1 when the data ended exactly after the last entry. A malformed
    // manifest returns 0 with an error line and keeps the entries before the
    // fault.
    static _bool Load(Manifest& manifest, ByteBuffer& buffer, _bool merge);
    // Appends the binary form of manifest to sink; 0 when the sink failed.
    static _bool Save(const Manifest& manifest, ManifestSink& sink);
};

}
