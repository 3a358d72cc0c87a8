// zlib streams for data in steps.
#include "Source/Common/Files/CompressionStream.h"

#include "Common/Assert.h"

#include <string.h>

namespace Tessik
{

namespace
{

// The zlib interface version the engine's streams announce; zlib accepts any
// release of the same major version.
const char* const _ZLIB_INTERFACE_VERSION = "1.1.4";

// Translates the class's own flush values, which differ from zlib's: _FLUSH_FINISH is 1, while
// zlib's Z_FINISH is 4 and its 1 means a partial flush. Passing the value on unmapped would flush
// the wrong way.
int ZlibFlush(_dword flush)
{
    switch (flush)
    {
    case CompressionStream::_FLUSH_FINISH:
        return Z_FINISH;
    case CompressionStream::_FLUSH_SYNC:
        return Z_SYNC_FLUSH;
    case CompressionStream::_FLUSH_FULL:
        return Z_FULL_FLUSH;
    default:
        return Z_NO_FLUSH;
    }
}

}

CompressionStream::CompressionStream() : mInitialised(0), mTotalInput(0), mTotalOutput(0), mDecompressing(_false)
{
    // Zeroed allocator pointers make zlib use its default memory functions, and a zero avail_in
    // means no input is pending.
    memset(&mStream, 0, sizeof(mStream));
}

CompressionStream::~CompressionStream()
{
    End();
}

_bool CompressionStream::InitCompress()
{
    // Releases the state of a running stream before mStream is used again. This also clears its
    // pending input, so call SetInput after the init.
    End();
    if (deflateInit_(&mStream, Z_DEFAULT_COMPRESSION, _ZLIB_INTERFACE_VERSION, sizeof(mStream)) != Z_OK)
        return _false;
    mInitialised = 1;
    mDecompressing = _false;
    return _true;
}

_bool CompressionStream::InitDecompress()
{
    End();
    if (inflateInit_(&mStream, _ZLIB_INTERFACE_VERSION, sizeof(mStream)) != Z_OK)
        return _false;
    mInitialised = 1;
    mDecompressing = _true;
    return _true;
}

void CompressionStream::SetInput(const void* srcbuffer, _dword srclength)
{
    TESSIK_ASSERT(srclength != 0);
    TESSIK_ASSERT(srcbuffer != _null);
    mStream.next_in = (Bytef*) srcbuffer;
    mStream.avail_in = srcbuffer != _null ? srclength : 0;
}

_bool CompressionStream::Compress(_dword flush, void* desbuffer, _dword& deslength)
{
    TESSIK_ASSERT(deslength != 0);
    TESSIK_ASSERT(desbuffer != _null);
    if (mInitialised == 0 || mDecompressing || desbuffer == _null || deslength == 0)
    {
        deslength = 0;
        return _false;
    }
    const _dword inputBefore = mStream.avail_in;
    mStream.next_out = (Bytef*) desbuffer;
    mStream.avail_out = deslength;
    const int result = deflate(&mStream, ZlibFlush(flush));
    // deslength comes in as the capacity and leaves as the bytes produced: 4096 with 1000 left
    // over gives 3096.
    deslength -= mStream.avail_out;
    Account(inputBefore, deslength);
    // Z_BUF_ERROR, meaning no progress was possible, counts as success. When finishing, repeat the
    // call while deslength comes back equal to the capacity given, as more output may be waiting.
    return result != Z_STREAM_ERROR;
}

_bool CompressionStream::Decompress(void* desbuffer, _dword& deslength)
{
    TESSIK_ASSERT(deslength != 0);
    TESSIK_ASSERT(desbuffer != _null);
    if (mInitialised == 0 || !mDecompressing || desbuffer == _null || deslength == 0)
    {
        deslength = 0;
        return _false;
    }
    const _dword inputBefore = mStream.avail_in;
    mStream.next_out = (Bytef*) desbuffer;
    mStream.avail_out = deslength;
    const int result = inflate(&mStream, Z_NO_FLUSH);
    deslength -= mStream.avail_out;
    Account(inputBefore, deslength);
    // Z_OK also gives _false: the step worked but the end is not reached yet. deslength still
    // tells what was produced.
    return result == Z_STREAM_END;
}

void CompressionStream::End()
{
    if (mInitialised == 0)
        return;
    // The two kinds of stream keep different internal state, so each needs its own end call.
    if (mDecompressing)
        inflateEnd(&mStream);
    else
        deflateEnd(&mStream);
    memset(&mStream, 0, sizeof(mStream));
    mInitialised = 0;
    mTotalInput = 0;
    mTotalOutput = 0;
}

void CompressionStream::Account(_dword availableInputBefore, _dword produced)
{
    // SetInput may replace avail_in between calls, so consumption is measured per call: 500 before
    // and 120 after adds 380.
    mTotalInput += availableInputBefore - mStream.avail_in;
    mTotalOutput += produced;
}

}
