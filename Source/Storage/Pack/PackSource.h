// Tessik::PackSource: the bytes of a pack while its directory is loaded, from a
// whole-file mapping or, when the file cannot be mapped, from reads of at
// least 1 MiB into a window. Offsets count from the pack's first byte. One
// owner; no lock (loading runs under the storage lock).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/ByteBuffer.h"

namespace Tessik
{

class File;

class PackSource
{
public:
    // Bytes of a pack of packSize bytes at packStart inside a mapped file.
    PackSource(const _byte* mapped, _dword packStart, _qword packSize);
    // Bytes of a pack at packStart inside file, read on demand.
    PackSource(File* file, _dword packStart, _qword packSize);

    PackSource(const PackSource&) = delete;
    PackSource& operator=(const PackSource&) = delete;

    // The n bytes at offset, valid until the next call; null when they do not
    // lie in the pack or cannot be read.
    const _byte* Bytes(_qword offset, _dword n);

private:
    enum
    {
        _WINDOW_SIZE = 1048576,
    };

    _bool ReadWindow(_qword offset, _dword n);

    const _byte* mMapped;
    File* mFile;
    _dword mPackStart;
    _qword mPackSize;
    ByteBuffer mWindow;
    _qword mWindowOffset;
    _dword mWindowBytes;
};

}
