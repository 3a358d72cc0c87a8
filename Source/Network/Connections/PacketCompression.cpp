/*
 * Turns logical packets into one continuous compressed stream and back. On the way out, Compress
 * feeds a length and the content pieces to the stream, and Feed cuts the output into carriers that
 * are sent as they fill. On the way in, the caller passes a carrier to Feed and then calls Next
 * until it stops returning _READY. Stream state lasts from packet to packet, so carriers must be
 * inflated in the order they were made.
 */
#include "Source/Network/Connections/PacketCompression.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Network/Connections/Connection.h"

namespace Tessik
{

namespace
{

// "[NK] ... %s / %s -> %3.2f%%\r\n" with two byte counts and their ratio.
void PrintRatio(const _char* format, _dword part, _dword whole)
{
    _char first[StringFormatter::_SMALL_BUFFER_SIZE];
    _char second[StringFormatter::_SMALL_BUFFER_SIZE];
    StringFormatter::FormatBytesToBuffer(first, part);
    StringFormatter::FormatBytesToBuffer(second, whole);
    // Guards the division for a stream that was started but carried nothing.
    const double ratio = whole == 0 ? 0.0 : (double) part / (double) whole * 100.0;
    Trace::Print(format, first, second, ratio);
}

}

PacketCompressor::PacketCompressor(BufferManager& buffers)
    : mBufferManager(buffers), mStream(), mStarted(_false), mOutput(_null), mOutputIndex(0), mBytesBefore(0),
      mBytesAfter(0)
{
}

PacketCompressor::~PacketCompressor()
{
    if (mOutput != _null)
        mBufferManager.ReleaseBuffer(mOutput);
    if (mStarted)
        PrintRatio(L"[NK] Compress for output %s / %s -> %3.2f%%\r\n", mBytesAfter, mBytesBefore);
}

_bool PacketCompressor::Start()
{
    mStarted = mStream.InitCompress();
    return mStarted;
}

_bool PacketCompressor::Compress(Connection& connection, const BufferManager::Piece* pieces, _dword number)
{
    TESSIK_ASSERT( number >= 2 && pieces[0].mLength == sizeof(Packet) && pieces[1].mLength != 0 );
    if (!mStarted || number < 2 || pieces[0].mLength != sizeof(Packet))
        return _false;
    const Packet& header = *static_cast<const Packet*>(pieces[0].mData);
    _dword content = 0;
    for (_dword i = 1; i < number; i++)
        content += pieces[i].mLength;
    // Counts the packet as it would have travelled uncompressed, without the four length bytes:
    // 100 content bytes count as 24 + 100 = 124.
    mBytesBefore += sizeof(Packet) + content;
    if (!Feed(connection, header, &content, sizeof(content), CompressionStream::_FLUSH_NONE))
        return _false;
    for (_dword i = 1; i < number; i++)
    {
        // Only the last piece flushes, which pushes the whole packet out of the stream.
        const _dword flush = i + 1 == number ? CompressionStream::_FLUSH_SYNC : CompressionStream::_FLUSH_NONE;
        if (!Feed(connection, header, pieces[i].mData, pieces[i].mLength, flush))
            return _false;
    }
    // The part-filled carrier goes out now, since the next packet must start under its own header.
    return mOutputIndex == 0 || SendCarrier(connection);
}

// Runs the stream over one input piece until it is consumed and, for a
// flush, until the stream has no output left; full carriers go out on the way.
_bool PacketCompressor::Feed(Connection& connection, const Packet& header, const void* data, _dword length,
                             _dword flush)
{
    if (length == 0 && flush == CompressionStream::_FLUSH_NONE)
        return _true;
    if (length != 0)
        mStream.SetInput(data, length);
    // The stream's total input count marks the end: with 5000 bytes taken so far and 300 new ones,
    // the piece is consumed at 5300.
    const _dword target = mStream.GetTotalInput() + length;
    for (;;)
    {
        if (mOutputIndex == 0 && !BeginCarrier(header))
            return _false;
        // Goes in as the room left and comes back as the bytes written. A fresh carrier of 1280
        // bytes has 1256 left after its 24-byte header.
        _dword produced = BufferManager::_MAX_PACKET_SIZE - mOutputIndex;
        if (!mStream.Compress(flush, mOutput + mOutputIndex, produced))
            return _false;
        mOutputIndex += produced;
        mBytesAfter += produced;
        // A full buffer may mean that the stream still holds output, so the loop goes round again
        // with a new carrier even when all input is consumed.
        const _bool full = mOutputIndex == BufferManager::_MAX_PACKET_SIZE;
        if (full && !SendCarrier(connection))
            return _false;
        if (!full && mStream.GetTotalInput() == target)
            return _true;
    }
}

_bool PacketCompressor::BeginCarrier(const Packet& header)
{
    mOutput = static_cast<_byte*>(mBufferManager.AllocBuffer(BufferManager::_MAX_PACKET_SIZE));
    if (mOutput == _null)
        return _false;
    Memory::MemCpy(mOutput, &header, sizeof(Packet));
    mOutputIndex = sizeof(Packet);
    mBytesAfter += sizeof(Packet);
    return _true;
}

// The carrier takes the output buffer over without a copy.
_bool PacketCompressor::SendCarrier(Connection& connection)
{
    Packet& carrier = *reinterpret_cast<Packet*>(mOutput);
    carrier.mCompressed = 1;
    carrier.mPacketSize = (_word) mOutputIndex;
    const BufferManager::Piece piece = { mOutput, mOutputIndex };
    NetworkOperation* operation = mBufferManager.AllocGatherOperation(&piece, 1, _false);
    // This side's reference is given up even when no operation could be made, and the cleared
    // pointer keeps the destructor from releasing it again.
    mBufferManager.ReleaseBuffer(mOutput);
    mOutput = _null;
    mOutputIndex = 0;
    return operation != _null && connection.Send(operation);
}

PacketInflater::PacketInflater(BufferManager& buffers)
    : mBufferManager(buffers), mStream(), mStarted(_false), mInputLeft(0), mLengthBytes(), mLengthFill(0),
      mExpectedLength(0), mBuffer(_null), mFill(0), mCompressedBytes(0), mDecompressedBytes(0)
{
}

PacketInflater::~PacketInflater()
{
    if (mBuffer != _null)
        mBufferManager.ReleaseBuffer(mBuffer);
    if (mStarted)
        PrintRatio(L"[NK] Decompress for input %s / %s -> %3.2f%%\r\n", mCompressedBytes, mDecompressedBytes);
}

_bool PacketInflater::Start()
{
    mStarted = mStream.InitDecompress();
    return mStarted;
}

void PacketInflater::Feed(const _byte* body, _dword length, _dword carriersize)
{
    mCompressedBytes += carriersize;
    // Replaces the count instead of adding to it, so the previous carrier must be used up first.
    mInputLeft = length;
    if (length != 0)
        mStream.SetInput(body, length);
}

// Works in two stages told apart by mExpectedLength: 0 while the length is gathered, otherwise the
// size of the packet being filled. The fill counts are members, so a carrier may end anywhere: if
// it stops after two length bytes, the next call asks for the other two.
PacketInflater::Result PacketInflater::Next(_byte*& buffer, _dword& length)
{
    for (;;)
    {
        _dword produced = 0;
        const Result step = mExpectedLength == 0
                                ? Inflate(mLengthBytes + mLengthFill, sizeof(mLengthBytes) - mLengthFill, produced)
                                : Inflate(mBuffer + mFill, mExpectedLength - mFill, produced);
        if (step != _READY)
            return step;
        if (mExpectedLength == 0)
        {
            mLengthFill += produced;
            if (mLengthFill < sizeof(mLengthBytes))
                continue;
            Memory::MemCpy(&mExpectedLength, mLengthBytes, sizeof(mExpectedLength));
            mLengthFill = 0;
            // Checked before allocating because the length comes out of the stream; a 0 would also
            // be mistaken for the length stage.
            if (mExpectedLength == 0 || mExpectedLength > BufferManager::_MAX_PACKET_SIZE)
                return _INVALID;
            mBuffer = static_cast<_byte*>(mBufferManager.AllocBuffer(mExpectedLength));
            if (mBuffer == _null)
                return _INVALID;
            continue;
        }
        mFill += produced;
        if (mFill < mExpectedLength)
            continue;
        mDecompressedBytes += sizeof(Packet) + mExpectedLength;
        buffer = mBuffer;
        length = mExpectedLength;
        // The caller owns the buffer now, so the destructor must no longer find it here.
        mBuffer = _null;
        mFill = 0;
        mExpectedLength = 0;
        return _READY;
    }
}

// One bounded step: _READY when it produced bytes, _NEED_MORE when the
// stream has neither input nor held-back output left, _INVALID when input
// remains that the stream cannot take.
PacketInflater::Result PacketInflater::Inflate(_byte* destination, _dword wanted, _dword& produced)
{
    for (;;)
    {
        const _dword before = mStream.GetTotalInput();
        produced = wanted;
        // Progress is judged by the bytes produced and consumed, not by the return value; input
        // taken without any output just leads to another round.
        mStream.Decompress(destination, produced);
        const _dword consumed = mStream.GetTotalInput() - before;
        mInputLeft -= consumed;
        if (produced != 0)
            return _READY;
        if (consumed == 0)
            return mInputLeft == 0 ? _NEED_MORE : _INVALID;
    }
}

}
