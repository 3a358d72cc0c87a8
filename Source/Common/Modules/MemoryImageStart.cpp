// The memory loader's last steps: each section's protection from its flags,
// and the image's entry point.
#include "Source/Common/Modules/MemoryImage.h"

namespace Tessik
{

namespace
{

typedef BOOL(WINAPI* DllEntry)(HINSTANCE instance, DWORD reason, LPVOID reserved);

const _dword _PAGE_SIZE = 4096;

// By execute and write flag: the page protection of a section. The loader
// reads the headers and the export table after protecting the image, so no
// section loses read access, whatever its flags say.
const DWORD sProtections[2][2] = {
    { PAGE_READONLY, PAGE_READWRITE },
    { PAGE_EXECUTE_READ, PAGE_EXECUTE_READWRITE },
};

DWORD ProtectionOf(_dword characteristics)
{
    const _dword execute = (characteristics & IMAGE_SCN_MEM_EXECUTE) != 0 ? 1 : 0;
    const _dword write = (characteristics & IMAGE_SCN_MEM_WRITE) != 0 ? 1 : 0;
    DWORD protection = sProtections[execute][write];
    if ((characteristics & IMAGE_SCN_MEM_NOT_CACHED) != 0)
        protection |= PAGE_NOCACHE;
    return protection;
}

// A section without raw bytes gets its protection only when it holds data;
// otherwise it stays read-write.
_bool HoldsData(const IMAGE_SECTION_HEADER& section)
{
    return (section.Characteristics & (IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_CNT_UNINITIALIZED_DATA)) != 0;
}

}

// A protection the system refuses leaves the section read-write; the image
// runs either way. A discardable section stays too: the export table that
// the loader reads later may lie in it. Protections apply to whole
// pages, so a section that does not start a page of its own stays read-write:
// it would take the page it shares (with the headers that the loader still
// reads, or with another section) with it.
void MemoryImage::Protect() const
{
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(mNT);
    for (_dword index = 0; index < mNT->FileHeader.NumberOfSections; index++)
    {
        const IMAGE_SECTION_HEADER& section = sections[index];
        _byte* address = mBase + section.VirtualAddress;
        DWORD old = 0;
        if (section.VirtualAddress % _PAGE_SIZE != 0)
            continue;
        if (section.SizeOfRawData != 0)
            ::VirtualProtect(address, section.SizeOfRawData, ProtectionOf(section.Characteristics), &old);
        else if (HoldsData(section))
            ::VirtualProtect(address, 0, ProtectionOf(section.Characteristics), &old);
    }
}

_bool MemoryImage::CallEntry(_dword reason) const
{
    const _dword entry = mNT->OptionalHeader.AddressOfEntryPoint;
    if (entry == 0)
        return _true;
    if (entry >= mNT->OptionalHeader.SizeOfImage)
        return _false;
    DllEntry start = reinterpret_cast<DllEntry>(mBase + entry);
    return start((HINSTANCE) mBase, reason, _null) != FALSE;
}

}
