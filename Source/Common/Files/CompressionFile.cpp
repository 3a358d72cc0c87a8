// The compressed container as a file: detection and unpacking in place.
#include "Source/Common/Files/Compression.h"

#include "Common/TraceLine.h"
#include "Source/Common/Files/CompressionStream.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Memory/Memory.h"

#include <string.h>
#include <windows.h>

namespace Tessik
{

namespace
{

enum
{
    _STEP_SIZE = 65536,
};

// Inflates the rest of packed into unpacked in 64 KiB steps. 1 only when the
// stream ended with exactly expected bytes and every write succeeded.
class FileInflater
{
public:
    FileInflater() : mInput((_byte*) Memory::Allocate(_STEP_SIZE)), mOutput((_byte*) Memory::Allocate(_STEP_SIZE)) {}
    ~FileInflater()
    {
        Memory::Free(mInput);
        Memory::Free(mOutput);
    }

    _bool Run(File& packed, File& unpacked, _dword expected)
    {
        if (mInput == _null || mOutput == _null || !mStream.InitDecompress())
            return _false;
        _dword produced = 0;
        _bool ended = _false;
        // Each round feeds one input block and drains the output it yields, so the two 64 KiB
        // blocks suffice whatever the file's size.
        while (!ended)
        {
            _dword read = 0;
            // Running out of input before the stream ends leaves ended at 0, so a cut file fails
            // below.
            if (!packed.Read(mInput, _STEP_SIZE, &read) || read == 0)
                break;
            mStream.SetInput(mInput, read);
            if (!DrainOutput(unpacked, expected, produced, ended))
                return _false;
        }
        // Checking the count as well refuses a complete stream that is shorter than the header
        // claims.
        return ended && produced == expected;
    }

private:
    // Takes output blocks for as long as they come out full.
    _bool DrainOutput(File& unpacked, _dword expected, _dword& produced, _bool& ended)
    {
        _dword length;
        do
        {
            // Goes in as the space available and comes back as the bytes produced. A full block
            // means more output may be waiting, so the loop goes on; a shorter one means new input
            // is needed.
            length = _STEP_SIZE;
            ended = mStream.Decompress(mOutput, length);
            // produced never exceeds expected, so the subtraction cannot wrap. With 100000
            // expected, a first block of 65536 leaves 34464, and a larger second block is refused
            // before it is written.
            if (length > expected - produced)
                return _false;
            produced += length;
            if (!unpacked.Write(mOutput, length))
                return _false;
        } while (length == _STEP_SIZE && !ended);
        return _true;
    }

    CompressionStream mStream;
    _byte* mInput;
    _byte* mOutput;
};

// Leaves the read position just behind the 20 header bytes, where the zlib stream begins and Run
// starts reading.
_bool ReadStoredSize(File& packed, _dword& stored)
{
    _byte header[Compression::_HEADER_SIZE];
    if (!packed.Read(header, Compression::_HEADER_SIZE))
        return _false;
    memcpy(&stored, header + Compression::_SIGNATURE_SIZE, sizeof(stored));
    return _true;
}

_bool InflateToFile(File& packed, StringPtr target, _dword stored)
{
    File unpacked;
    if (!unpacked.Open(target, GENERIC_WRITE, 0, CREATE_ALWAYS))
        return _false;
    FileInflater inflater;
    return inflater.Run(packed, unpacked, stored);
}

}

_bool Compression::IsCompressedFile(StringPtr name)
{
    File file;
    _dword size = 0;
    _byte signature[_SIGNATURE_SIZE];
    if (!file.Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) || !file.GetSize(size) ||
        size < _HEADER_SIZE)
        return _false;
    return file.Read(signature, _SIGNATURE_SIZE) && memcmp(signature, _SIGNATURE, _SIGNATURE_SIZE) == 0;
}

_bool Compression::DecompressFile(StringPtr name)
{
    if (!IsCompressedFile(name))
        return _true;
    String temporary(name);
    temporary += L".tmp";

    _bool inflated = _false;
    {
        // The inner block ends the life of packed before name is deleted below; Windows refuses to
        // delete a file held open without FILE_SHARE_DELETE.
        File packed;
        _dword stored = 0;
        // The order matters: the header must be read before inflating, and the temporary file is
        // created only once both earlier steps have succeeded.
        inflated = packed.Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING) && ReadStoredSize(packed, stored) &&
                   InflateToFile(packed, temporary.Text(), stored);
    }
    if (!inflated)
    {
        TracePrintError(L"[Compression] Cannot unpack %s; the packed file is kept\r\n", (const _char*) name);
        FileSystem::Delete(temporary.Text());
        return _false;
    }
    return FileSystem::Delete(name) && FileSystem::Move(temporary.Text(), name);
}

}
