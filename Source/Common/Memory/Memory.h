// Engine memory: the one allocate and free entry point of every engine object,
// container block and string buffer, on the process heap; blocks of bytes in
// transit (shared blocks, network buffers) come from a data heap of their own.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class Memory
{
public:
    // Returns a process-heap block of size bytes, or null after reporting
    // "Out of memory\r\n" and asserting "pointer != _null". Asserts "size > 0".
    // Thread-safe.
    static void* Allocate(_dword size);
    // Gives a block from Allocate back to the process heap; null is ignored.
    static void Free(void* pointer);
    // A block of size bytes for bytes in transit (a file, a packet) from the
    // data heap, which holds nothing else: once freed, its place is there for
    // the next such block whatever small blocks were made meanwhile. Reports
    // and asserts as Allocate. Thread-safe.
    static void* AllocateData(_dword size);
    // Gives a block from AllocateData back to the data heap; null is ignored.
    static void FreeData(void* pointer);

    // The magic word of a shared block's header (the bytes "NTBF" in memory).
    static constexpr _dword _BUFFER_FLAG = 0x4642544E;

    // A reference-counted shared block of size data bytes behind an 8-byte
    // header {_BUFFER_FLAG, count}; the count starts at 1. Returns the data
    // address (the header is 8 bytes before it), or null when out of memory.
    // The block comes from AllocateData; only ReleaseBuffer frees it.
    static void* CreateBuffer(_dword size);
    // Adds one reference to a shared block; null is ignored. Asserts the header
    // and leaves a block with a wrong magic or a count of 0 untouched. The count
    // changes atomically: a block lent to the asynchronous writer is released
    // on its thread.
    static void AddRefBuffer(void* data);
    // Drops one reference; frees the block and returns 1 when it was the last,
    // else returns 0 (also for null and for a block whose header is wrong, which
    // is reported and left untouched).
    static _bool ReleaseBuffer(void* data);

    // 1 when the n bytes are equal, else 0.
    static _bool MemCmp(const void* a, const void* b, _dword n);
    // Forward copy of n bytes; the ranges must not overlap.
    static void MemCpy(void* destination, const void* source, _dword n);
    // Fills n bytes (a multiple of 4) with the 32-bit value.
    static void MemSet(void* destination, _dword value, _dword n);
};

}
