// The memory loader's fixups: base relocations when the image did not land at
// its preferred base, and the imports by name and by ordinal. Every table and
// every target is checked against the mapped image first.
#include "Source/Common/Modules/MemoryImage.h"

namespace Tessik
{

namespace
{

const _dword _RELOCATION_HEADER = sizeof(IMAGE_BASE_RELOCATION);
const _dword _HINT_SIZE = sizeof(_word);

// Adds delta to every 32-bit target of one block; 0 when a target lies outside.
_bool RelocateBlock(const ImageRange& image, const IMAGE_BASE_RELOCATION& block, _dword entriesAt, _dword delta)
{
    // A block of 12 bytes holds (12 - 8) / 2 = 2 entries. The caller has checked that SizeOfBlock
    // is at least the header, else this would wrap.
    const _dword count = (block.SizeOfBlock - _RELOCATION_HEADER) / sizeof(_word);
    // Keeps the page address plus a 12-bit offset from wrapping around.
    if (block.VirtualAddress > 0xFFFFFFFF - 0x0FFF)
        return _false;
    for (_dword index = 0; index < count; index++)
    {
        // The result needs no null check because Relocate has checked that the whole block lies
        // inside the image.
        const _word entry = *image.AtIndex<_word>(entriesAt, index);
        // The top 4 bits are the type and the low 12 the offset in the page: 0x3004 is a 32-bit
        // fixup at offset 4. Other types are skipped, padding entries among them.
        if ((entry >> 12) != IMAGE_REL_BASED_HIGHLOW)
            continue;
        _dword* target = image.At<_dword>(block.VirtualAddress + (entry & 0x0FFF));
        if (target == _null)
            return _false;
        *target += delta;
    }
    return _true;
}

// The address an import lookup entry names in module; null when missing.
void* ResolveImport(const ImageRange& image, _dword entry, void* module)
{
    // With the top bit set the low 16 bits are an ordinal: 0x80000010 asks for ordinal 16.
    // Otherwise the entry is the offset of a 2-byte hint followed by the name.
    if ((entry & IMAGE_ORDINAL_FLAG32) != 0)
        return (void*) ::GetProcAddress((HMODULE) module, MAKEINTRESOURCEA(entry & 0xFFFF));
    if (entry > 0xFFFFFFFF - _HINT_SIZE || !image.HoldsText(entry + _HINT_SIZE))
        return _null;
    return (void*) ::GetProcAddress((HMODULE) module, (const char*) image.Start() + entry + _HINT_SIZE);
}

}

_bool MemoryImage::Relocate() const
{
    // Taken before ImageBase is overwritten below. The arithmetic is modulo 2^32, so a lower base
    // works too: moving from 0x10000000 to 0x00500000 gives 0xF0500000, and a target of 0x10001000
    // becomes 0x00501000.
    const _dword delta = (_dword) (size_t) mBase - mNT->OptionalHeader.ImageBase;
    const IMAGE_DATA_DIRECTORY directory = ImageHeaders::Directory(*mNT, IMAGE_DIRECTORY_ENTRY_BASERELOC);
    mNT->OptionalHeader.ImageBase = (_dword) (size_t) mBase;
    if (delta == 0 || directory.Size == 0)
        return _true;
    const ImageRange image = Mapped();
    if (!image.Holds(directory.VirtualAddress, directory.Size))
        return _false;
    const _dword end = directory.VirtualAddress + directory.Size;
    // No block may pass end, so end - offset cannot wrap, and each block is at least a header
    // long, so the loop advances.
    for (_dword offset = directory.VirtualAddress; end - offset >= _RELOCATION_HEADER;)
    {
        const IMAGE_BASE_RELOCATION& block = *image.At<IMAGE_BASE_RELOCATION>(offset);
        if (block.VirtualAddress == 0)
            break;
        if (block.SizeOfBlock < _RELOCATION_HEADER || block.SizeOfBlock > end - offset ||
            !RelocateBlock(image, block, offset + _RELOCATION_HEADER, delta))
            return _false;
        offset += block.SizeOfBlock;
    }
    return _true;
}

_bool MemoryImage::BindImports()
{
    const IMAGE_DATA_DIRECTORY directory = ImageHeaders::Directory(*mNT, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (directory.Size == 0)
        return _true;
    const ImageRange image = Mapped();
    // The list ends at a descriptor without a name; one that runs out of the image first is
    // refused.
    for (_dword index = 0;; index++)
    {
        const IMAGE_IMPORT_DESCRIPTOR* descriptor =
            image.AtIndex<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress, index);
        if (descriptor == _null)
            return _false;
        if (descriptor->Name == 0)
            return _true;
        if (!image.HoldsText(descriptor->Name))
            return _false;
        HMODULE module = ::LoadLibraryA((const char*) image.Start() + descriptor->Name);
        if (module == _null)
            return _false;
        // Recorded before its thunks are bound, so that Release also frees it when binding fails.
        mModules.Append(module);
        if (!BindThunks(*descriptor, module))
            return _false;
    }
}

_bool MemoryImage::BindThunks(const IMAGE_IMPORT_DESCRIPTOR& descriptor, void* module) const
{
    const ImageRange image = Mapped();
    // Without a separate lookup table the entries are read from the address slots themselves; each
    // is read before its slot is overwritten.
    const _dword lookup = descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
    for (_dword index = 0;; index++)
    {
        const _dword* entry = image.AtIndex<_dword>(lookup, index);
        _dword* slot = image.AtIndex<_dword>(descriptor.FirstThunk, index);
        if (entry == _null || slot == _null)
            return _false;
        if (*entry == 0)
            return _true;
        void* address = ResolveImport(image, *entry, module);
        if (address == _null)
            return _false;
        *slot = (_dword) (size_t) address;
    }
}

}
