/*
 * Loads an executable as a module and fills its import table by hand. LoadExecutableAsModule maps
 * the file, BindImports walks the import descriptors and loads each library, and BindThunks writes
 * the function addresses into that library's slots. A library or function that is not found ends
 * the work, and the module is then freed.
 */
#include "tests/Support/ForeignModule.h"

namespace TestSupport
{

namespace
{

template <typename T>
T* AtOffset(HMODULE module, DWORD offset)
{
    // A module handle is its base address, and image offsets count from there.
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

_bool BindThunks(HMODULE module, const IMAGE_IMPORT_DESCRIPTOR& import, HMODULE library)
{
    // Without a separate name table the names lie in the slots themselves; that works because each
    // entry is read before it is overwritten.
    const DWORD namesOffset = import.OriginalFirstThunk != 0 ? import.OriginalFirstThunk : import.FirstThunk;
    IMAGE_THUNK_DATA32* names = AtOffset<IMAGE_THUNK_DATA32>(module, namesOffset);
    IMAGE_THUNK_DATA32* slots = AtOffset<IMAGE_THUNK_DATA32>(module, import.FirstThunk);
    for (; names->u1.AddressOfData != 0; names++, slots++)
    {
        FARPROC function;
        // The top bit marks an import by ordinal: 0x80000010 means ordinal 16.
        if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal))
            function = ::GetProcAddress(library, MAKEINTRESOURCEA(IMAGE_ORDINAL32(names->u1.Ordinal)));
        else
            function = ::GetProcAddress(library, AtOffset<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData)->Name);
        if (function == _null)
            return _false;
        // The import table may be read-only, so each slot is opened for writing and then given its
        // old protection back.
        DWORD protection;
        ::VirtualProtect(&slots->u1.Function, sizeof(DWORD), PAGE_READWRITE, &protection);
        slots->u1.Function = (DWORD) (ULONG_PTR) function;
        ::VirtualProtect(&slots->u1.Function, sizeof(DWORD), protection, &protection);
    }
    return _true;
}

_bool BindImports(HMODULE module)
{
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const IMAGE_NT_HEADERS32* nt = AtOffset<IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return _true;
    for (const IMAGE_IMPORT_DESCRIPTOR* import = AtOffset<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         import->Name != 0; import++)
    {
        // The reference is kept after binding, so the library stays loaded while its addresses are
        // in the slots.
        HMODULE library = ::LoadLibraryA(AtOffset<char>(module, import->Name));
        if (library == _null || !BindThunks(module, *import, library))
            return _false;
    }
    return _true;
}

}

HMODULE LoadExecutableAsModule(const _char* path)
{
    HMODULE module = ::LoadLibraryW(path);
    if (module != _null && !BindImports(module))
    {
        ::FreeLibrary(module);
        return _null;
    }
    return module;
}

}
