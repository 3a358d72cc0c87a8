// Tessik::PEResStream: an embedded resource of type TESSIKRES of a loaded
// module, read in place and never written. No lock.
#pragma once

#include "Source/Storage/Archives/DataStream.h"

namespace Tessik
{

class PEResStream : public DataStream
{
public:
    // The resource called resourceName in module (null for the program) as a
    // stream named streamName; null when it is missing, empty or does not load.
    static PEResStream* Open(void* module, StringPtr resourceName, StringPtr streamName);
    // Frees the loaded resource.
    ~PEResStream() override;

    _dword GetType() override;
    // All zero: embedded resources carry no checksum.
    void GetChecksum(MD5Code* checksum) override;
    void* GetBuffer() override;
    _dword GetSize() override;
    // Needs offset + n <= size.
    _bool ReadAt(void* buffer, _dword n, _dword offset) override;
    // Refused: 0.
    _bool WriteAt(const void* buffer, _dword n, _dword offset) override;
    // Copies into an owned buffer (one counted read) and unpacks when
    // decompress is 1.
    _bool ReadAll(ByteBuffer& buffer, _bool decompress) override;
    // Refused: 0.
    _bool WriteAll(ByteBuffer& buffer, _bool compress) override;

private:
    PEResStream(StringPtr name, void* resource, const void* data, _dword size);

    void* mResource;
    const _byte* mData;
    _dword mSize;
};

}
