// Tessik::PacketList: the list framing of data packets. A list packet is a
// header with framing flag 1 followed by divisions back to back, each a uint32
// size (the 4 bytes included) and a payload. The sending side batches small
// payloads in a connection's defer buffer, one pooled buffer of the maximal
// packet size whose first 24 bytes stay free for the list header; the
// receiving side walks a list body division by division.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class PacketList
{
public:
    enum
    {
        _EMPTY_INDEX = sizeof(Packet),
        _DIVISION_BYTES = sizeof(PacketDivision),
    };

    explicit PacketList(BufferManager& buffers);
    // Releases the defer buffer.
    ~PacketList();

    PacketList(const PacketList&) = delete;
    PacketList& operator=(const PacketList&) = delete;

    // 1 when a division of a payload of length bytes fits behind those held.
    _bool HasRoom(_dword length) const;
    // Appends a division (taking the buffer on first use); 0 when no buffer
    // could be had. The caller checks the room first.
    _bool Append(const void* data, _dword length);
    _bool IsEmpty() const { return mDeferIndex <= _EMPTY_INDEX; }
    _bool IsFull() const { return mDeferIndex >= BufferManager::_MAX_PACKET_SIZE; }
    // Bytes in use, header room included, and the divisions held.
    _dword GetIndex() const { return mDeferIndex; }
    _dword GetNumber() const { return mDeferredNumber; }
    // The defer buffer's data (null before first use).
    _byte* GetBuffer() const { return mDeferBuffer; }
    // Hands the buffer, with its reference, to the caller and starts empty:
    // the next division takes a new buffer.
    _byte* Take();
    // Starts empty, keeping the buffer.
    void Reset();

    // Walks a list body: while more than 3 bytes remain, reads a division size
    // s and hands its s - 4 payload bytes to deliver(data, length), which
    // returns 0 to stop the walk early. 0, before anything is delivered, when
    // a size is below 4 or above the bytes that remain, or 1 to 3 bytes are
    // left at the end.
    template <typename Deliver>
    static _bool Walk(_byte* body, _dword length, Deliver deliver)
    {
        if (!IsWellFormed(body, length))
            return _false;
        for (_dword offset = 0; offset < length;)
        {
            const _dword size = reinterpret_cast<const PacketDivision*>(body + offset)->mPacketSize;
            if (!deliver(body + offset + _DIVISION_BYTES, size - _DIVISION_BYTES))
                break;
            offset += size;
        }
        return _true;
    }
    // 1 when the divisions fill length bytes exactly, each at least 4 bytes.
    static _bool IsWellFormed(const _byte* body, _dword length);

private:
    BufferManager& mBufferManager;
    _byte* mDeferBuffer;
    _dword mDeferIndex;
    _dword mDeferredNumber;
};

}
