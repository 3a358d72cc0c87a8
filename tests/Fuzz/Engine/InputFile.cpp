/*
 * Reads whole files in binary mode, block by block, and builds paths next to the running
 * executable.
 */
#include "tests/Fuzz/Engine/InputFile.h"

#include <windows.h>

#include <stdio.h>

namespace Fuzz
{

_bool ReadInputFile(const std::wstring& path, Bytes& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == _null)
        return _false;
    char block[4096];
    for (size_t read; (read = fread(block, 1, sizeof(block), file)) > 0;)
        bytes.append(block, read);
    fclose(file);
    return _true;
}

std::wstring BesideProgram(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(_null, path, MAX_PATH);
    const std::wstring program(path, length);
    // The + 1 keeps the backslash; with none found, npos + 1 wraps to 0 and leaves name alone.
    return program.substr(0, program.find_last_of(L'\\') + 1) + name;
}

}
