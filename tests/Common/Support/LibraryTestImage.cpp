/*
 * Holds a library file in memory as raw bytes and finds sections and addresses in it through its
 * own PE headers. The lookups read the headers afresh on each call, so they follow whatever a test
 * has changed in the bytes, and they need an image that was read successfully. A separate guard
 * occupies the image's preferred address range for as long as it lives.
 */
#include "tests/Common/Support/LibraryTestImage.h"

#include "Source/Common/System/System.h"

#include <string.h>

#include <algorithm>

namespace LibraryTest
{

Tessik::String FixturePath(const wchar_t* name)
{
    return Tessik::System::GetProcessDir() + L"\\" + (const _char*) name;
}

ImageBytes::ImageBytes(const wchar_t* name)
{
    HANDLE file = ::CreateFileW(FixturePath(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    mBytes.resize(::GetFileSize(file, nullptr));
    DWORD read = 0;
    // A short read counts as a failure, so the image is either the whole file or empty.
    if (mBytes.empty() || !::ReadFile(file, &mBytes[0], (DWORD) mBytes.size(), &read, nullptr) || read != mBytes.size())
        mBytes.clear();
    ::CloseHandle(file);
}

IMAGE_SECTION_HEADER& ImageBytes::Section(const char* name)
{
    IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(&NT());
    // A name that fills all eight bytes has no terminator, hence the bounded compare. Without a
    // match the first section is returned.
    for (int index = 0; index < NT().FileHeader.NumberOfSections; index++)
        if (::strncmp(reinterpret_cast<const char*>(sections[index].Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
            return sections[index];
    return sections[0];
}

DWORD ImageBytes::RawEnd()
{
    IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(&NT());
    DWORD end = 0;
    for (int index = 0; index < NT().FileHeader.NumberOfSections; index++)
        end = std::max<DWORD>(end, sections[index].PointerToRawData + sections[index].SizeOfRawData);
    return end;
}

DWORD ImageBytes::FileOffset(DWORD address)
{
    IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(&NT());
    for (int index = 0; index < NT().FileHeader.NumberOfSections; index++)
    {
        const IMAGE_SECTION_HEADER& section = sections[index];
        // With a section at address 0x1000 and raw data at 0x400, address 0x1010 gives offset
        // 0x410. Addresses beyond the raw data have no bytes in the file and give 0.
        if (address >= section.VirtualAddress && address < section.VirtualAddress + section.SizeOfRawData)
            return address - section.VirtualAddress + section.PointerToRawData;
    }
    return 0;
}

PreferredBaseTaken::PreferredBaseTaken(ImageBytes& image)
    : mReserved(::VirtualAlloc((void*) (UINT_PTR) image.NT().OptionalHeader.ImageBase,
                               image.NT().OptionalHeader.SizeOfImage, MEM_RESERVE, PAGE_NOACCESS))
{
}

PreferredBaseTaken::~PreferredBaseTaken()
{
    if (mReserved != nullptr)
        ::VirtualFree(mReserved, 0, MEM_RELEASE);
}

}
