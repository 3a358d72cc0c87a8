// Tessik::IDataStream: one opened resource of an archive, read, written and
// verified through it. Modules of the other compiler call it by slot: no
// virtual destructor (slot 0 destroys), one name per slot, plain 32-bit
// arguments.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ByteBuffer;
class MD5Code;

class IDataStream
{
public:
    // Slot 0: the other compiler's deleting destructor. Flags with bit 0 set
    // destroy the stream and free its memory; without it only destroy.
    virtual void Destroy(_dword flags) = 0;
    // The stream kind (the archive kinds of IDataArchive).
    virtual _dword GetType() = 0;
    // The stream's name, lower-cased; owned by the stream.
    virtual const _char* GetName() = 0;
    // The checksum stored with the resource (all zero when there is none).
    virtual void GetChecksum(MD5Code* checksum) = 0;
    // The whole data in memory, or null when the stream is not memory-backed.
    virtual void* GetBuffer() = 0;
    virtual _dword GetSize() = 0;
    virtual _dword GetPosition() = 0;
    // ReadAt at the position; on success the position advances by n.
    virtual _bool Read(void* buffer, _dword n) = 0;
    // 1 when all n bytes at offset were read.
    virtual _bool ReadAt(void* buffer, _dword n, _dword offset) = 0;
    // WriteAt at the position; on success the position advances by n.
    virtual _bool Write(const void* buffer, _dword n) = 0;
    // 1 when all n bytes were written at offset.
    virtual _bool WriteAt(const void* buffer, _dword n, _dword offset) = 0;
    // Sets the position without checking it; 1.
    virtual _bool Seek(_dword position) = 0;
    // 1 when the resource holds a compressed container.
    virtual _bool IsCompressed() = 0;
    // 1 when the whole resource is in buffer; decompress 1 unpacks a container.
    virtual _bool ReadAll(ByteBuffer& buffer, _bool decompress) = 0;
    // 1 when buffer replaced the resource's bytes; compress 1 packs it first.
    virtual _bool WriteAll(ByteBuffer& buffer, _bool compress) = 0;
    // Compares the resource against checksum (over the lower-cased name and the
    // unpacked bytes when withName is set, else over the stored bytes). With a
    // flag the result lands there (1 match, 2 mismatch); 1 when verified or
    // queued.
    virtual _bool CheckChecksum(const MD5Code* checksum, _bool withName, volatile _dword* flag) = 0;
};

}
