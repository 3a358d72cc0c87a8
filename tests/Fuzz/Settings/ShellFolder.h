// The launcher's settings targets share a scratch start folder of this
// process (made the current folder) whose "VKShell" folder is mounted as the
// launcher's archive, as the launcher's settings tests mount it.
#pragma once

#include "tests/Fuzz/Engine/FuzzTarget.h"

#include <string>

namespace Fuzz
{

namespace ShellFolder
{

// Makes the folder, enters it and mounts the archive; exits on failure. The
// folder is removed when the process ends.
void SetUp();
// The folder's full path.
const std::wstring& Path();
// Replaces the archive's resource name with the bytes (no resource for none).
void Store(const wchar_t* name, const _byte* data, _dword length);

}

}
