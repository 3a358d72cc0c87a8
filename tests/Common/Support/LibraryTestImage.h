// Test support of the library loader tests: a fixture library's file image as
// bytes, with the places of its headers and tables, so that a test can damage
// one field at a time.
#pragma once

#include "Source/Common/Text/String.h"

#include <windows.h>

#include <vector>

namespace LibraryTest
{

// The full path of a fixture library beside the test program.
Tessik::String FixturePath(const wchar_t* name);

class ImageBytes
{
public:
    // Reads the fixture library's file; empty when it cannot be read.
    explicit ImageBytes(const wchar_t* name);

    std::vector<unsigned char> mBytes;

    IMAGE_DOS_HEADER& Dos() { return *reinterpret_cast<IMAGE_DOS_HEADER*>(&mBytes[0]); }
    IMAGE_NT_HEADERS32& NT() { return *reinterpret_cast<IMAGE_NT_HEADERS32*>(&mBytes[Dos().e_lfanew]); }
    IMAGE_SECTION_HEADER& Section(const char* name);
    IMAGE_DATA_DIRECTORY& Directory(int index) { return NT().OptionalHeader.DataDirectory[index]; }
    // The end of the last section's raw bytes in the file.
    DWORD RawEnd();
    // The file offset of a relative address of the mapped image.
    DWORD FileOffset(DWORD address);
    // The object at a relative address, in the file's bytes.
    template <typename T>
    T& AtAddress(DWORD address)
    {
        return *reinterpret_cast<T*>(&mBytes[FileOffset(address)]);
    }
};

// The image's preferred range held by the test, so that a load has to go
// elsewhere and relocate.
class PreferredBaseTaken
{
public:
    explicit PreferredBaseTaken(ImageBytes& image);
    ~PreferredBaseTaken();
    bool Taken() const { return mReserved != nullptr; }

private:
    void* mReserved;
};

}
