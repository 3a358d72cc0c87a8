/*
 * Computes a file's checksum by loading the whole file into memory and hashing its bytes with a
 * name, by default the path it was read from.
 */
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"

namespace Tessik
{

_bool FileSystem::GetFileChecksum(StringPtr name, MD5Code& md5)
{
    return GetNamedFileChecksum(name, name, md5);
}

_bool FileSystem::GetNamedFileChecksum(StringPtr file, StringPtr name, MD5Code& md5)
{
    ByteBuffer bytes;
    if (!bytes.LoadFile(file))
        return _false;
    MD5::ComputeNamed(name, bytes.GetData(), bytes.GetSize(), md5);
    return _true;
}

}
