// Tessik::HTTPBody: the body of one answer as it arrives, in blocks of 4096
// bytes, until it is written into a stream. One thread.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

class HTTPConnection;
class IDataStream;

class HTTPBody
{
public:
    enum
    {
        _BLOCK_BYTES = 4096,
        _READ_FAILED = -1,
    };

    HTTPBody() : mSize(0) {}
    // Frees every block.
    ~HTTPBody();

    HTTPBody(const HTTPBody&) = delete;
    HTTPBody& operator=(const HTTPBody&) = delete;

    // Reads the next piece of connection's body into a new block: the bytes
    // read (0 at the end of the body), or _READ_FAILED.
    int ReadBlock(HTTPConnection& connection);
    // Bytes received so far.
    _dword GetSize() const { return mSize; }
    // Writes every block in order from offset 0; 0 when a write failed.
    _bool WriteTo(IDataStream* stream) const;

private:
    struct Block
    {
        _byte mData[_BLOCK_BYTES];
        _dword mUsed;
    };

    Array<Block*> mBlocks;
    _dword mSize;
};

}
