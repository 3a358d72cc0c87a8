// Tessik::PacketCompressor and Tessik::PacketInflater: the per-connection
// deflate stream of data packets. The stream runs across the connection's
// whole life, so later packets compress against earlier ones. Its content is
// a sequence of logical packets, each a uint32 length L and the L bytes after
// the logical packet's header; every logical packet ends with a sync flush so
// the receiver can deliver it at once. The output travels in carrier packets
// whose header is the logical packet's with the compressed byte set.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/CompressionStream.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class Connection;

class PacketCompressor
{
public:
    explicit PacketCompressor(BufferManager& buffers);
    // Logs "[NK] Compress for output ..." with the ratio when the stream was
    // started, and releases the output buffer.
    ~PacketCompressor();

    PacketCompressor(const PacketCompressor&) = delete;
    PacketCompressor& operator=(const PacketCompressor&) = delete;

    // Starts the deflate stream; 1 on success.
    _bool Start();
    _bool IsStarted() const { return mStarted; }
    // Compresses one logical packet (pieces[0] its 24-byte header, pieces[1]
    // not empty) and sends every carrier it fills through connection; 0 when
    // the stream or a send failed.
    _bool Compress(Connection& connection, const BufferManager::Piece* pieces, _dword number);

private:
    _bool Feed(Connection& connection, const Packet& header, const void* data, _dword length, _dword flush);
    _bool BeginCarrier(const Packet& header);
    _bool SendCarrier(Connection& connection);

    BufferManager& mBufferManager;
    CompressionStream mStream;
    _bool mStarted;
    _byte* mOutput;
    _dword mOutputIndex;
    _dword mBytesBefore;
    _dword mBytesAfter;
};

class PacketInflater
{
public:
    // What Next found.
    enum Result
    {
        _NEED_MORE,  // the carrier is used up; the packet continues in the next
        _READY,      // a whole logical packet
        _INVALID,    // the stream is broken or announced a bad length
    };

    explicit PacketInflater(BufferManager& buffers);
    // Logs "[NK] Decompress for input ..." with the ratio when the stream was
    // started, and releases the unfinished packet.
    ~PacketInflater();

    PacketInflater(const PacketInflater&) = delete;
    PacketInflater& operator=(const PacketInflater&) = delete;

    // Starts the inflate stream; 1 on success.
    _bool Start();
    _bool IsStarted() const { return mStarted; }
    // Hands the body of one carrier of size bytes (header included) to the
    // stream; the body must stay valid until Next returns _NEED_MORE.
    void Feed(const _byte* body, _dword length, _dword carriersize);
    // The next logical packet: with _READY, buffer is a pooled buffer holding
    // its length bytes, owned by the caller from then on. Every step produces
    // at most the bytes the packet still needs; a length outside 1 to 1280
    // is invalid.
    Result Next(_byte*& buffer, _dword& length);

private:
    Result Inflate(_byte* destination, _dword wanted, _dword& produced);

    BufferManager& mBufferManager;
    CompressionStream mStream;
    _bool mStarted;
    _dword mInputLeft;
    _byte mLengthBytes[4];
    _dword mLengthFill;
    _dword mExpectedLength;
    _byte* mBuffer;
    _dword mFill;
    _dword mCompressedBytes;
    _dword mDecompressedBytes;
};

}
