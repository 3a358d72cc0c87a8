// Tessik::ImageHeaders: the checked headers of a 32-bit DLL file image, the
// first step of the engine's memory loader. Check accepts an image only when
// its DOS and NT headers, its section table and every section's raw bytes and
// place lie inside the file and inside the image size it declares, and no
// section is placed over the headers.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Modules/ImageRange.h"

#include <windows.h>

namespace Tessik
{

struct ImageHeaders
{
    // Offset of the NT headers in the file (the DOS header's pointer).
    _dword mNTOffset;
    const IMAGE_NT_HEADERS32* mNT;
    const IMAGE_SECTION_HEADER* mSections;
    _dword mSectionNumber;

    ImageHeaders() : mNTOffset(0), mNT(_null), mSections(_null), mSectionNumber(0) {}

    // Fills the headers from file; 0 when a signature is missing or any header
    // or section lies outside the file or the image.
    _bool Check(const ImageRange& file);

    // Data directory index of nt, empty when the headers do not declare it.
    static IMAGE_DATA_DIRECTORY Directory(const IMAGE_NT_HEADERS32& nt, _dword index);
    // The bytes a section takes in the mapped image: its raw size, or one
    // section alignment of zeros when it has no raw data.
    static _dword MappedSize(const IMAGE_NT_HEADERS32& nt, const IMAGE_SECTION_HEADER& section);

private:
    _bool CheckSectionTable(const ImageRange& file);
    _bool CheckSection(const ImageRange& file, const IMAGE_SECTION_HEADER& section) const;
};

}
