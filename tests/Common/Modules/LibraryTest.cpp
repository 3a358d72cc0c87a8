// The library loader: loads through the system loader by path, and the
// engine's own loader from a file image in memory (placement, relocation,
// imports by name and by ordinal, the entry point, exports) with damaged
// images that must fail without a crash.
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Common/System/System.h"

#include "tests/Common/Support/LibraryTestImage.h"
#include "tests/Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>

using LibraryTest::FixturePath;
using LibraryTest::ImageBytes;
using LibraryTest::PreferredBaseTaken;
using TestSupport::ScopedVariable;
using TestSupport::Variable;

namespace
{

typedef int (*IntFunction)();
typedef int* (*PointerFunction)();

// A missing export gives -1, which none of the functions called here returns, so the test reports
// a wrong value where calling null would crash.
int Call(const Tessik::Library& library, const wchar_t* name)
{
    IntFunction function = reinterpret_cast<IntFunction>(library.GetProcAddress(name));
    return function != nullptr ? function() : -1;
}

// The size is separate from the buffer's length so that a test can declare a shorter file while
// the vector keeps all its bytes.
_bool LoadBytes(Tessik::Library& library, ImageBytes& image, _dword size)
{
    return library.LoadFromMemory(&image.mBytes[0], size);
}

_bool LoadBytes(Tessik::Library& library, ImageBytes& image)
{
    return LoadBytes(library, image, (_dword) image.mBytes.size());
}

}

TEST(LibraryTest, LoadByPathFindsExportsByExactNameAndKeepsTheCurrentFolder)
{
    // Recorded before the load, because the current folder belongs to the whole process and a
    // change would outlast the library.
    const Tessik::String before = Tessik::FileSystem::GetCurrentDir();
    Tessik::Library library;
    ASSERT_TRUE(library.Load(FixturePath(L"LoaderExports.dll")));
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_FALSE(library.IsFromMemory());
    EXPECT_STREQ((const _char*) before, (const _char*) Tessik::FileSystem::GetCurrentDir());
    EXPECT_EQ(42, Call(library, L"LoaderAnswer"));
    // Export names are compared with their case; a different first letter is a different name.
    EXPECT_EQ(nullptr, library.GetProcAddress(L"loaderanswer"));
    EXPECT_EQ(nullptr, library.GetProcAddress(L"LoaderMissing"));
    library.Free();
    EXPECT_FALSE(library.IsLoaded());
    // After Free the lookup must answer null and not search a module that is gone.
    EXPECT_EQ(nullptr, library.GetProcAddress(L"LoaderAnswer"));
}

TEST(LibraryTest, LoadOfAPathInAMissingFolderFails)
{
    Tessik::Library library;
    // First the folder is missing, then only the file in the fixture folder; both must leave the
    // object unloaded.
    EXPECT_FALSE(library.Load(Tessik::System::GetProcessDir() + L"\\no such folder\\LoaderExports.dll"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.Load(FixturePath(L"NoSuchLibrary.dll")));
}

TEST(LibraryTest, AMemoryImageRunsItsEntryAndExportsWithoutItsBytes)
{
    ScopedVariable attached(L"VELKOR_LOADER_ATTACHED", nullptr);
    ScopedVariable detached(L"VELKOR_LOADER_DETACHED", nullptr);
    Tessik::Library library;
    {
        // The file bytes live only in this inner scope and are overwritten before it ends.
        // Everything checked afterwards, exports included, must come from the loader's own copy of
        // the image.
        ImageBytes image(L"LoaderExports.dll");
        ASSERT_FALSE(image.mBytes.empty());
        ASSERT_TRUE(LoadBytes(library, image));
        ::memset(&image.mBytes[0], 0xCC, image.mBytes.size());
    }
    EXPECT_TRUE(library.IsFromMemory());
    EXPECT_EQ(L"1", Variable(L"VELKOR_LOADER_ATTACHED"));
    EXPECT_EQ(42, Call(library, L"LoaderAnswer"));
    // This reads the counter through a pointer stored in the data section, so the result depends
    // on that stored address being right for the place of loading.
    EXPECT_EQ(5, Call(library, L"LoaderReadCounter"));
    MEMORY_BASIC_INFORMATION code;
    // VirtualQuery reports the pages that hold the function. Exactly PAGE_EXECUTE_READ is
    // expected, so code pages left writable after loading would fail here.
    ASSERT_NE(0u, ::VirtualQuery(library.GetProcAddress(L"LoaderAnswer"), &code, sizeof(code)));
    EXPECT_EQ((DWORD) PAGE_EXECUTE_READ, code.Protect) << "code is executable and read-only";
    EXPECT_EQ(nullptr, library.GetProcAddress(L"loaderAnswer"));
    EXPECT_EQ(nullptr, library.GetProcAddress(L"LoaderHidden")) << "exported by ordinal only";
    // The detach mark must still be missing here, so that finding it after Free proves Free called
    // the entry point.
    EXPECT_EQ(L"unset", Variable(L"VELKOR_LOADER_DETACHED"));
    library.Free();
    EXPECT_EQ(L"1", Variable(L"VELKOR_LOADER_DETACHED"));
    EXPECT_FALSE(library.IsLoaded());
}

TEST(LibraryTest, AnImageWhosePreferredBaseIsTakenIsRelocated)
{
    ImageBytes image(L"LoaderExports.dll");
    ASSERT_FALSE(image.mBytes.empty());
    // Both values come from the file's headers: the base to compare with, and the size that bounds
    // the loaded image.
    const DWORD preferred = image.NT().OptionalHeader.ImageBase;
    const DWORD size = image.NT().OptionalHeader.SizeOfImage;
    // Keeps the preferred address occupied, so the loader has to place the image elsewhere. It
    // must stay in scope until the load is done, and the assertion below makes sure the test
    // really takes the relocation path.
    PreferredBaseTaken taken(image);
    ASSERT_TRUE(taken.Taken());
    Tessik::Library library;
    ASSERT_TRUE(LoadBytes(library, image));
    const UINT_PTR base = (UINT_PTR) library.GetBase();
    EXPECT_NE(preferred, base);
    PointerFunction address = reinterpret_cast<PointerFunction>(library.GetProcAddress(L"LoaderCounterAddress"));
    PointerFunction pointer = reinterpret_cast<PointerFunction>(library.GetProcAddress(L"LoaderCounterPointer"));
    ASSERT_NE(nullptr, address);
    ASSERT_NE(nullptr, pointer);
    const UINT_PTR counter = (UINT_PTR) address();
    // The counter has to lie inside the new image. A code reference that was not relocated would
    // still point into the range at the preferred base.
    EXPECT_GE(counter, base);
    EXPECT_LT(counter, base + size);
    // One address is produced by code and the other is read from an initialised pointer in the
    // data section. They agree only if the absolute addresses in both places were adjusted by the
    // same distance.
    EXPECT_EQ(address(), pointer()) << "relocated data";
    EXPECT_EQ(5, Call(library, L"LoaderReadCounter"));
}

TEST(LibraryTest, ImportsByNameAndByOrdinalResolve)
{
    ImageBytes image(L"LoaderImports.dll");
    ASSERT_FALSE(image.mBytes.empty());
    PreferredBaseTaken taken(image);
    Tessik::Library library;
    ASSERT_TRUE(LoadBytes(library, image));
    // LoaderAnswer is resolved by name and gives 42, LoaderHidden by ordinal and gives 7. The sum
    // is 49 only if both import slots hold the right function.
    EXPECT_EQ(42 + 7, Call(library, L"LoaderSum"));
}

TEST(LibraryTest, AnEntryThatRefusesToAttachFailsTheLoad)
{
    ImageBytes image(L"LoaderRefuses.dll");
    ASSERT_FALSE(image.mBytes.empty());
    Tessik::Library library;
    // The entry point returns FALSE for DLL_PROCESS_ATTACH. By then the image is already mapped,
    // so the loader has to undo its work and report failure.
    EXPECT_FALSE(LoadBytes(library, image));
    EXPECT_FALSE(library.IsLoaded());
}

namespace
{

// A damage may patch the image bytes, shrink the declared size, or read one to set the other.
typedef std::function<void(ImageBytes&, _dword&)> Damage;

struct DamageCase
{
    const char* mWhat;
    const wchar_t* mLibrary;
    Damage mDamage;
};

// Finds the table through the data directory, which holds an image address and not a file offset.
// The reference points into the image's bytes, so writing to it changes what will be loaded.
IMAGE_IMPORT_DESCRIPTOR& FirstImport(ImageBytes& image)
{
    return image.AtAddress<IMAGE_IMPORT_DESCRIPTOR>(image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
}

// The reference is to the header of the first relocation block, whose SizeOfBlock tells a reader
// where the next block starts. A size of 0 would therefore make a careless walk stand still.
IMAGE_BASE_RELOCATION& FirstRelocation(ImageBytes& image)
{
    return image.AtAddress<IMAGE_BASE_RELOCATION>(image.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).VirtualAddress);
}

// Many values sit near the top of 32 bits so that adding an offset wraps: 0xFFFFF000 + 0x1000 is
// 0, which a plain end check would accept. e_lfanew at size - 8 leaves the signature inside the
// file but not the headers behind it. Writing 'z' at index 12 of the module name asks for
// LoaderExportz.dll. In 0x80000063 the top bit selects import by ordinal and the rest is 99, which
// LoaderExports.dll does not export.
const DamageCase sDamageCases[] = {
    { "no MZ", L"LoaderExports.dll", [](ImageBytes& i, _dword&) { i.mBytes[0] = 'X'; } },
    { "no PE signature", L"LoaderExports.dll", [](ImageBytes& i, _dword&) { i.NT().Signature = 0x4551; } },
    { "a 64-bit optional header", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.NT().OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC; } },
    { "a handful of bytes", L"LoaderExports.dll", [](ImageBytes&, _dword& size) { size = 10; } },
    { "cut after the headers", L"LoaderExports.dll",
      [](ImageBytes& i, _dword& size) { size = i.NT().OptionalHeader.SizeOfHeaders; } },
    { "cut inside the last section", L"LoaderExports.dll",
      [](ImageBytes& i, _dword& size) { size = i.RawEnd() - 0x10; } },
    { "NT headers beyond the end", L"LoaderExports.dll",
      [](ImageBytes& i, _dword& size) { i.Dos().e_lfanew = (LONG) size - 8; } },
    { "NT headers far beyond", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Dos().e_lfanew = (LONG) 0x7FFFFFF0; } },
    { "headers larger than the file", L"LoaderExports.dll",
      [](ImageBytes& i, _dword& size) { i.NT().OptionalHeader.SizeOfHeaders = size + 0x1000; } },
    { "a section table beyond the headers", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.NT().FileHeader.NumberOfSections = 0xFFFF; } },
    { "raw data beyond the file", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Section(".data").PointerToRawData = 0xFFFFFE00; } },
    { "raw data longer than the file", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Section(".text").SizeOfRawData = 0x7FFFFFFF; } },
    { "a section beyond the image", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Section(".data").VirtualAddress = 0xFFFFF000; } },
    { "a relocation block of no size", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { FirstRelocation(i).SizeOfBlock = 0; } },
    { "a relocation block past its table", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { FirstRelocation(i).SizeOfBlock = 0x10000; } },
    { "a relocation target beyond the image", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { FirstRelocation(i).VirtualAddress = 0xFFFFF000; } },
    { "a relocation table beyond the image", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size = 0x7FFFFFFF; } },
    { "an import table beyond the image", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { i.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress = 0xFFFFFF00; } },
    { "an import module name beyond the image", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { FirstImport(i).Name = 0xFFFFFF00; } },
    { "a missing imported module", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { i.AtAddress<char>(FirstImport(i).Name + 12) = 'z'; } },
    { "an import lookup table beyond the image", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { FirstImport(i).OriginalFirstThunk = 0xFFFFFFF0; } },
    { "an import address table beyond the image", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { FirstImport(i).FirstThunk = 0xFFFFFFF0; } },
    { "an import name beyond the image", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { i.AtAddress<DWORD>(FirstImport(i).OriginalFirstThunk) = 0x7FFFFFF0; } },
    { "an imported function that is missing", L"LoaderImports.dll",
      [](ImageBytes& i, _dword&) { i.AtAddress<DWORD>(FirstImport(i).OriginalFirstThunk + 4) = 0x80000063; } },
    { "a section over the headers", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Section(".data").VirtualAddress = 0; } },
    { "a section inside the headers", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.Section(".data").VirtualAddress = i.NT().OptionalHeader.SizeOfHeaders - 0x10; } },
    { "an entry point beyond the image", L"LoaderExports.dll",
      [](ImageBytes& i, _dword&) { i.NT().OptionalHeader.AddressOfEntryPoint = 0x7FFFFFF0; } },
};

}

TEST(LibraryTest, DamagedImagesFailWithoutACrash)
{
    for (const DamageCase& c : sDamageCases)
    {
        // Each case starts from a fresh copy, so damages never add up.
        ImageBytes image(c.mLibrary);
        ASSERT_FALSE(image.mBytes.empty());
        // With the preferred base occupied the loader must walk the relocation table; otherwise it
        // could skip the table and the damaged relocation cases might load. It is set up before
        // the damage, while the headers are still whole.
        PreferredBaseTaken taken(image);
        _dword size = (_dword) image.mBytes.size();
        // The size is passed by reference and may come back smaller, which is how the cut-off
        // files are made.
        c.mDamage(image, size);
        Tessik::Library library;
        EXPECT_FALSE(LoadBytes(library, image, size)) << c.mWhat;
        EXPECT_FALSE(library.IsLoaded()) << c.mWhat;
    }
}

// The loader reads the headers and the export table after protecting the
// image: a section's flags never take them away (protections cover whole
// pages, so a section on the headers' page would take that page).
TEST(LibraryTest, SectionProtectionsLeaveTheLoadersTablesReadable)
{
    // The characteristics leave out read access in all but the last case, and that one is marked
    // discardable. Taken literally, such flags would make the pages unreadable or drop them.
    struct Case
    {
        const char* mSection;
        bool mOnTheHeadersPage;
        DWORD mCharacteristics;
    } cases[] = {
        { "/4", true, IMAGE_SCN_MEM_DISCARDABLE },
        { "/4", true, 0 },
        { ".edata", false, IMAGE_SCN_CNT_INITIALIZED_DATA },
        { ".edata", false, IMAGE_SCN_MEM_EXECUTE },
        { ".edata", false, IMAGE_SCN_MEM_DISCARDABLE | IMAGE_SCN_MEM_READ },
    };
    for (const Case& c : cases)
    {
        ImageBytes image(L"LoaderExports.dll");
        PreferredBaseTaken taken(image);
        IMAGE_SECTION_HEADER& section = image.Section(c.mSection);
        // Moves the section to start right behind the headers. Unless the headers end exactly on a
        // page boundary, both then share a page, and protecting the section also affects the
        // headers.
        if (c.mOnTheHeadersPage)
            section.VirtualAddress = image.NT().OptionalHeader.SizeOfHeaders;
        section.Characteristics = c.mCharacteristics;
        Tessik::Library library;
        ASSERT_TRUE(LoadBytes(library, image)) << c.mSection << " " << c.mCharacteristics;
        // The lookup reads the headers and the export table after protections are in place, so a
        // page made unreadable would fault here and not during the load.
        EXPECT_NE(nullptr, library.GetProcAddress(L"LoaderAnswer")) << c.mSection << " " << c.mCharacteristics;
        library.Free();
    }
}

TEST(LibraryTest, AnUndamagedCopyLoadsWhereTheDamagedOnesFailed)
{
    // The damage table's images differ from these in one field only.
    for (const wchar_t* name : { L"LoaderExports.dll", L"LoaderImports.dll" })
    {
        ImageBytes image(name);
        // The base is occupied as in the damage test, so both run under the same conditions. A
        // success here means the failures there come from the damage and not from the relocation.
        PreferredBaseTaken taken(image);
        Tessik::Library library;
        EXPECT_TRUE(LoadBytes(library, image)) << (const wchar_t*) name;
    }
}
