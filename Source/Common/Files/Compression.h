// Tessik::Compression: the engine's compressed container, in memory and in
// files. Layout (little-endian): a 16-byte signature, the uint32 size of the
// unpacked data, then one zlib stream (header, deflate data, Adler-32) at the
// default level. Data shorter than 20 bytes, or without the signature in front,
// is not a container. All functions are free of shared state and may run on
// any thread.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ByteBuffer;

class Compression
{
public:
    enum
    {
        _SIGNATURE_SIZE = 16,
        _HEADER_SIZE    = 20,
        // The default bound on the unpacked size a container may claim.
        _MAX_UNPACKED_SIZE = 0x10000000,
    };

    // The signature every writer and reader of the system shares.
    static const _byte _SIGNATURE[_SIGNATURE_SIZE];

    // 1 when the size bytes at data form a container (at least 20 bytes with the
    // signature in front).
    static _bool IsCompressed(const void* data, _dword size);

    // Packs the buffer in place into a container whose packed data must fit into
    // ratio x size bytes; 1 on success or when the buffer already is a
    // container, 0 when zlib fails or the result does not fit (the buffer is
    // then unchanged).
    static _bool Compress(ByteBuffer& buffer, float ratio);
    // Unpacks a container in place; 1 on success and when the buffer is no
    // container (unchanged). 0, with an error line and the buffer unchanged, when
    // the stored size exceeds maximum, the block cannot be allocated, or the zlib
    // stream does not end with exactly the stored number of bytes.
    static _bool Decompress(ByteBuffer& buffer, _dword maximum = _MAX_UNPACKED_SIZE);

    // 1 when the file has at least 20 bytes and starts with the signature.
    static _bool IsCompressedFile(StringPtr name);
    // Unpacks a container file in place through "NAME.tmp", in 64 KiB steps; 1
    // also when the file is no container. On any failure (short or broken
    // stream, a size other than the stored one, a failed write) the temporary
    // file is removed, the packed file stays as it was and the result is 0.
    static _bool DecompressFile(StringPtr name);
};

}
