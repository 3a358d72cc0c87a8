// Tessik::CompressionStream: one zlib stream, packing or unpacking data that
// arrives in steps. Not thread-safe; one owner per object.
#pragma once

#include "Common/TessikTypes.h"

#include <zlib.h>

namespace Tessik
{

class CompressionStream
{
public:
    enum
    {
        _FLUSH_NONE   = 0,
        _FLUSH_FINISH = 1,
        _FLUSH_SYNC   = 2,
        _FLUSH_FULL   = 3,
    };

    CompressionStream();
    // Ends the zlib stream when one was initialised.
    ~CompressionStream();

    // Starts a packing stream at the default level; 1 on success.
    _bool InitCompress();
    // Starts an unpacking stream; 1 on success.
    _bool InitDecompress();

    // Hands the next input bytes to the stream; they must stay valid until the
    // stream has consumed them. Asserts "srclength != 0" and "srcbuffer != _null".
    void SetInput(const void* srcbuffer, _dword srclength);
    // Packs pending input into desbuffer with flush 1 finish, 2 sync flush,
    // 3 full flush, anything else none; deslength becomes the bytes produced.
    // 1 unless zlib reports a stream error. Asserts "deslength != 0" and
    // "desbuffer != _null".
    _bool Compress(_dword flush, void* desbuffer, _dword& deslength);
    // Unpacks pending input into desbuffer; deslength becomes the bytes produced.
    // 1 when the end of the stream was reached. Same assertions as Compress.
    _bool Decompress(void* desbuffer, _dword& deslength);

    // Bytes taken in and given out since the stream was initialised.
    _dword GetTotalInput() const { return mTotalInput; }
    _dword GetTotalOutput() const { return mTotalOutput; }

private:
    CompressionStream(const CompressionStream&) = delete;
    CompressionStream& operator=(const CompressionStream&) = delete;

    void End();
    void Account(_dword availableInputBefore, _dword produced);

    z_stream mStream;
    _dword mInitialised;
    _dword mTotalInput;
    _dword mTotalOutput;
    _bool mDecompressing;
};

}
