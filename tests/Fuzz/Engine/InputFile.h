// Whole files as inputs: a failing input run again, a fixture of the readers'
// tests as a valid form.
#pragma once

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace Fuzz
{

// Appends the file's bytes; 0 when it cannot be read.
_bool ReadInputFile(const std::wstring& path, Bytes& bytes);
// The full path of name in the folder of this program.
std::wstring BesideProgram(const wchar_t* name);

}
