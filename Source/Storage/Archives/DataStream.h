// Tessik::DataStream: what every stream kind shares: its name and position,
// the sequential calls on top of the positioned ones, the compressed-container
// test, the whole-resource read and write rules and the synchronous checksum
// check. The kinds implement the positioned reads and writes.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Faces/IDataStream.h"

namespace Tessik
{

class DataStream : public IDataStream
{
public:
    // The name is kept lower-cased; the position starts at 0.
    explicit DataStream(StringPtr name);
    // Destroyed through Destroy; virtual so that Destroy reaches the kind.
    virtual ~DataStream();

    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    void Destroy(_dword flags) override;
    const _char* GetName() override;
    _dword GetPosition() override;
    _bool Read(void* buffer, _dword n) override;
    _bool Write(const void* buffer, _dword n) override;
    _bool Seek(_dword position) override;
    // 1 when the size is at least 20 bytes and the container signature leads.
    _bool IsCompressed() override;
    // Reads the whole resource into an owned buffer; unpacks when decompress is
    // exactly 1.
    _bool ReadAll(ByteBuffer& buffer, _bool decompress) override;
    // The rule of streams whose size is fixed: packs when compress is exactly
    // 1, then requires the buffer's size to equal the stream's and writes it
    // at offset 0.
    _bool WriteAll(ByteBuffer& buffer, _bool compress) override;
    // Checks on the calling thread; the result (1 or 2) also goes to the flag.
    // 1 only on a match.
    _bool CheckChecksum(const MD5Code* checksum, _bool withName, volatile _dword* flag) override;

protected:
    // Packs buffer in place when compress is exactly 1; 0 when packing fails.
    static _bool PackForWrite(ByteBuffer& buffer, _bool compress);

private:
    String mName;
    _dword mPosition;
};

}
