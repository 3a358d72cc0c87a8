// The first step of the memory loader: the address range, the headers and the
// sections' bytes.
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Modules/MemoryImage.h"

namespace Tessik
{

namespace
{

// Reserves the image's range at its preferred base, else anywhere, and
// commits it read-write (zero-filled); null when neither works.
_byte* ReserveImage(const IMAGE_OPTIONAL_HEADER32& optional)
{
    void* base = ::VirtualAlloc((void*) (size_t) optional.ImageBase, optional.SizeOfImage, MEM_RESERVE,
                                PAGE_READWRITE);
    if (base == _null)
        base = ::VirtualAlloc(_null, optional.SizeOfImage, MEM_RESERVE, PAGE_READWRITE);
    if (base == _null)
        return _null;
    if (::VirtualAlloc(base, optional.SizeOfImage, MEM_COMMIT, PAGE_READWRITE) == _null)
    {
        ::VirtualFree(base, 0, MEM_RELEASE);
        return _null;
    }
    return (_byte*) base;
}

}

_bool MemoryImage::Map(const ImageRange& file, const ImageHeaders& headers)
{
    const IMAGE_OPTIONAL_HEADER32& optional = headers.mNT->OptionalHeader;
    mBase = ReserveImage(optional);
    if (mBase == _null)
        return _false;
    Memory::MemCpy(mBase, file.Start(), optional.SizeOfHeaders);
    mNT = reinterpret_cast<IMAGE_NT_HEADERS32*>(mBase + headers.mNTOffset);
    for (_dword index = 0; index < headers.mSectionNumber; index++)
    {
        const IMAGE_SECTION_HEADER& section = headers.mSections[index];
        _byte* target = mBase + section.VirtualAddress;
        if (section.SizeOfRawData != 0)
            Memory::MemCpy(target, file.Start() + section.PointerToRawData, section.SizeOfRawData);
        else
            Memory::MemSet(target, 0, optional.SectionAlignment);
    }
    return _true;
}

}
