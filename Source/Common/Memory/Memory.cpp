#include "Source/Common/Memory/Memory.h"
#include "Common/Assert.h"
#include "Common/TraceLine.h"

#include <windows.h>
#include <new>

namespace Tessik
{

namespace
{

void* AllocateFrom(HANDLE heap, _dword size)
{
    TESSIK_ASSERT(size > 0);
    void* pointer = ::HeapAlloc(heap, 0, size);
    if (pointer == _null)
    {
        TracePrintError(L"Out of memory\r\n");
        TESSIK_ASSERT(pointer != _null);
    }
    return pointer;
}

// Blocks of bytes in transit hold whole files or packets for a while and are
// freed when they have been stored or delivered. In the process heap the
// small records made meanwhile would be carved out of each freed block, so
// that the next file found no place there and the heap grew by the bytes
// already stored. They have a heap of their own (the process heap when none
// can be made), for the life of the process.
HANDLE DataHeap()
{
    static const HANDLE heap = ::HeapCreate(0, 0, 0);
    return heap != _null ? heap : ::GetProcessHeap();
}

}

void* Memory::AllocateData(_dword size)
{
    return AllocateFrom(DataHeap(), size);
}

void Memory::FreeData(void* pointer)
{
    if (pointer != _null)
        ::HeapFree(DataHeap(), 0, pointer);
}

void* Memory::Allocate(_dword size)
{
    return AllocateFrom(::GetProcessHeap(), size);
}

void Memory::Free(void* pointer)
{
    if (pointer != _null)
        ::HeapFree(::GetProcessHeap(), 0, pointer);
}

namespace
{

// Size of a shared block's header {magic, count} in front of its data.
const _dword _BUFFER_HEADER_SIZE = 8;

// Checks the header of a shared block; reports and refuses a foreign block or
// one whose count already dropped to 0.
_bool IsLiveSharedBlock(_dword* realbuffer)
{
    TESSIK_ASSERT( ( (_dword*) realbuffer )[0] == 0x4642544E );
    TESSIK_ASSERT( ( (_dword*) realbuffer )[1] >= 1 );
    return realbuffer[0] == Memory::_BUFFER_FLAG && realbuffer[1] >= 1;
}

_dword* SharedHeaderOf(void* data)
{
    return reinterpret_cast<_dword*>(static_cast<_byte*>(data) - _BUFFER_HEADER_SIZE);
}

}

void* Memory::CreateBuffer(_dword size)
{
    if (size > 0xFFFFFFFF - _BUFFER_HEADER_SIZE)
    {
        TracePrintError(L"Out of memory\r\n");
        return _null;
    }
    _dword* realbuffer = static_cast<_dword*>(AllocateData(size + _BUFFER_HEADER_SIZE));
    if (realbuffer == _null)
        return _null;
    realbuffer[0] = _BUFFER_FLAG;
    realbuffer[1] = 1;
    return realbuffer + 2;
}

void Memory::AddRefBuffer(void* data)
{
    if (data == _null)
        return;
    _dword* realbuffer = SharedHeaderOf(data);
    if (IsLiveSharedBlock(realbuffer))
        ::InterlockedIncrement(reinterpret_cast<volatile LONG*>(&realbuffer[1]));
}

_bool Memory::ReleaseBuffer(void* data)
{
    if (data == _null)
        return _false;
    _dword* realbuffer = SharedHeaderOf(data);
    if (!IsLiveSharedBlock(realbuffer))
        return _false;
    if (::InterlockedDecrement(reinterpret_cast<volatile LONG*>(&realbuffer[1])) > 0)
        return _false;
    FreeData(realbuffer);
    return _true;
}

_bool Memory::MemCmp(const void* a, const void* b, _dword n)
{
    const _byte* left = static_cast<const _byte*>(a);
    const _byte* right = static_cast<const _byte*>(b);
    for (; n >= 4; n -= 4, left += 4, right += 4)
    {
        _dword x, y;
        __builtin_memcpy(&x, left, 4);
        __builtin_memcpy(&y, right, 4);
        if (x != y)
            return _false;
    }
    for (; n > 0; n--)
        if (*left++ != *right++)
            return _false;
    return _true;
}

void Memory::MemCpy(void* destination, const void* source, _dword n)
{
    _byte* to = static_cast<_byte*>(destination);
    const _byte* from = static_cast<const _byte*>(source);
    for (; n >= 64; n -= 64, to += 64, from += 64)
        __builtin_memcpy(to, from, 64);
    while (n-- > 0)
        *to++ = *from++;
}

void Memory::MemSet(void* destination, _dword value, _dword n)
{
    _byte* to = static_cast<_byte*>(destination);
    for (; n >= 4; n -= 4, to += 4)
        __builtin_memcpy(to, &value, 4);
}

}

// Every form of new and delete goes through the engine allocator, so that a
// block made in one module can be freed in another.
void* operator new(size_t size) { return Tessik::Memory::Allocate(size ? size : 1); }
void* operator new[](size_t size) { return Tessik::Memory::Allocate(size ? size : 1); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Tessik::Memory::Allocate(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Tessik::Memory::Allocate(size ? size : 1); }
void operator delete(void* pointer) noexcept { Tessik::Memory::Free(pointer); }
void operator delete[](void* pointer) noexcept { Tessik::Memory::Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Tessik::Memory::Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Tessik::Memory::Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Tessik::Memory::Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Tessik::Memory::Free(pointer); }

namespace
{

// An over-aligned block: a larger engine block whose address handed out is
// rounded up to the alignment, with the engine block's own address stored
// right in front of it.
void* AllocateAligned(size_t size, std::align_val_t alignment)
{
    const size_t align = (size_t) alignment;
    size_t total = size + align + sizeof(void*);
    if (total < size)
        total = (size_t) -1; // too large: the engine allocation fails and reports
    _byte* block = static_cast<_byte*>(Tessik::Memory::Allocate(total));
    if (block == _null)
        return _null;
    const size_t address = ((size_t) block + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(address)[-1] = block;
    return reinterpret_cast<void*>(address);
}

void FreeAligned(void* pointer)
{
    if (pointer != _null)
        Tessik::Memory::Free(static_cast<void**>(pointer)[-1]);
}

}

void* operator new(size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* pointer, std::align_val_t) noexcept { FreeAligned(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { FreeAligned(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { FreeAligned(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { FreeAligned(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(pointer); }
