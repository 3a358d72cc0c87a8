// DLL images loaded from memory by the engine's own loader: headers, sections,
// relocations, imports and protections, then the export table. The input's
// entry point is cleared before the load (when its headers lie in the input),
// so that no mutated code runs: the loader's reading is under test, not the
// image's code.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Fuzz/Engine/InputFile.h"

#include "Source/Common/Modules/Library.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

using namespace Tessik;

namespace
{

const wchar_t* const _EXPORTS[] = { L"LoaderAnswer", L"LoaderCounterAddress", L"LoaderReadCounter", L"Missing" };

// The AddressOfEntryPoint field when the DOS and NT headers lie in the input.
void ClearEntryPoint(_byte* data, _dword length)
{
    if (length < sizeof(IMAGE_DOS_HEADER))
        return;
    const _dword ntOffset = (_dword) reinterpret_cast<const IMAGE_DOS_HEADER*>(data)->e_lfanew;
    const _dword field = offsetof(IMAGE_NT_HEADERS32, OptionalHeader.AddressOfEntryPoint);
    if (ntOffset <= length && length - ntOffset >= field + sizeof(DWORD))
        memset(data + ntOffset + field, 0, sizeof(DWORD));
}

std::string Run(const _byte* data, _dword length)
{
    ClearEntryPoint(const_cast<_byte*>(data), length);
    Library library;
    if (!library.LoadFromMemory(data, length))
        return "refused";
    _dword found = 0;
    for (const wchar_t* name : _EXPORTS)
        found += library.GetProcAddress(name) != _null ? 1 : 0;
    library.Free();
    return "loaded, " + std::to_string(found) + " exports found";
}

// A fault found here before: the last section placed over the headers, whose
// bytes replaced the checked headers in the mapped image.
Fuzz::Bytes SectionOverTheHeaders(Fuzz::Bytes image)
{
    IMAGE_NT_HEADERS32* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(&image[reinterpret_cast<IMAGE_DOS_HEADER*>(&image[0])->e_lfanew]);
    IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    sections[nt->FileHeader.NumberOfSections - 1].VirtualAddress = 0;
    return image;
}

// The library loader tests' fixtures, beside this program, and the faults
// found before.
void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    for (const wchar_t* name : { L"LoaderExports.dll", L"LoaderImports.dll" })
    {
        Fuzz::Bytes image;
        if (!Fuzz::ReadInputFile(Fuzz::BesideProgram(name), image))
        {
            printf("fuzz pe_images: the fixture %ls is missing beside the program\n", name);
            exit(2);
        }
        corpus.push_back(image);
    }
    corpus.push_back(SectionOverTheHeaders(corpus.back()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "pe_images", _null, Corpus, Run, _null };
    return sTarget;
}
