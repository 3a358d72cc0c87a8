/*
 * Checks a 32-bit DLL file image from the outside in: DOS header, NT headers, section table, then
 * each section. Check fills the fields as it goes, and the later steps read mNT and mNTOffset from
 * the earlier ones. A refusal can leave some fields filled, so they count only after Check returns
 * 1. The pointers refer into the file's bytes, which must outlive them.
 */
#include "Source/Common/Modules/ImageHeaders.h"

#include <stddef.h>

namespace Tessik
{

namespace
{

const _dword _DOS_SIGNATURE = 0x5A4D;
const _dword _NT_SIGNATURE = 0x00004550;
const _dword _NT_FIXED_SIZE = sizeof(_dword) + sizeof(IMAGE_FILE_HEADER);

}

_bool ImageHeaders::Check(const ImageRange& file)
{
    const IMAGE_DOS_HEADER* dos = file.At<const IMAGE_DOS_HEADER>(0);
    if (dos == _null || dos->e_magic != _DOS_SIGNATURE)
        return _false;
    mNTOffset = (_dword) dos->e_lfanew;
    mNT = file.At<const IMAGE_NT_HEADERS32>(mNTOffset);
    // The optional header may declare less than its full size but must reach the data directories;
    // Directory later checks the wanted entry against that size.
    if (mNT == _null || mNT->Signature != _NT_SIGNATURE ||
        mNT->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
        mNT->FileHeader.SizeOfOptionalHeader < offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory))
        return _false;
    const IMAGE_OPTIONAL_HEADER32& optional = mNT->OptionalHeader;
    // The loader works on the copied headers: they hold the NT headers whole.
    const ImageRange headers(file.Start(), optional.SizeOfHeaders);
    if (optional.SizeOfImage == 0 || optional.SizeOfHeaders > optional.SizeOfImage ||
        !file.Holds(0, optional.SizeOfHeaders) || headers.At<const IMAGE_NT_HEADERS32>(mNTOffset) == _null)
        return _false;
    return CheckSectionTable(file);
}

_bool ImageHeaders::CheckSectionTable(const ImageRange& file)
{
    // With the NT headers at 0x80 and an optional header of 0xE0 bytes, the table starts at 0x80 +
    // 0x18 + 0xE0 = 0x178. A sum that wraps past 32 bits comes out below mNTOffset and is refused.
    const _dword offset = mNTOffset + _NT_FIXED_SIZE + mNT->FileHeader.SizeOfOptionalHeader;
    mSectionNumber = mNT->FileHeader.NumberOfSections;
    const ImageRange headers(file.Start(), mNT->OptionalHeader.SizeOfHeaders);
    if (offset < mNTOffset || !headers.HoldsArray(offset, mSectionNumber, sizeof(IMAGE_SECTION_HEADER)))
        return _false;
    mSections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(file.Start() + offset);
    for (_dword index = 0; index < mSectionNumber; index++)
        if (!CheckSection(file, mSections[index]))
            return _false;
    return _true;
}

_bool ImageHeaders::CheckSection(const ImageRange& file, const IMAGE_SECTION_HEADER& section) const
{
    // A section placed over the headers would replace the checked headers in
    // the mapped image with its own bytes.
    const ImageRange image(_null, mNT->OptionalHeader.SizeOfImage);
    // The range has a null start because only its size is used here; nothing is read through it.
    if (section.VirtualAddress < mNT->OptionalHeader.SizeOfHeaders ||
        !image.Holds(section.VirtualAddress, MappedSize(*mNT, section)))
        return _false;
    return section.SizeOfRawData == 0 || file.Holds(section.PointerToRawData, section.SizeOfRawData);
}

IMAGE_DATA_DIRECTORY ImageHeaders::Directory(const IMAGE_NT_HEADERS32& nt, _dword index)
{
    IMAGE_DATA_DIRECTORY none = { 0, 0 };
    // The end of the entry within the optional header: the directories start at 96 and take 8
    // bytes each, so index 1 ends at 112.
    const _dword end = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) + (index + 1) * sizeof(IMAGE_DATA_DIRECTORY);
    if (index >= IMAGE_NUMBEROF_DIRECTORY_ENTRIES || index >= nt.OptionalHeader.NumberOfRvaAndSizes ||
        end > nt.FileHeader.SizeOfOptionalHeader)
        return none;
    return nt.OptionalHeader.DataDirectory[index];
}

_dword ImageHeaders::MappedSize(const IMAGE_NT_HEADERS32& nt, const IMAGE_SECTION_HEADER& section)
{
    return section.SizeOfRawData != 0 ? section.SizeOfRawData : nt.OptionalHeader.SectionAlignment;
}

}
