// Tessik::ScopedCurrentDir: enters a folder for the lifetime of the object and
// returns to the folder that was current before. The current directory belongs
// to the whole process: use it on one thread at a time.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ScopedCurrentDir
{
public:
    // Remembers the current directory, then creates (when missing) and enters
    // folder.
    explicit ScopedCurrentDir(StringPtr folder);
    // Creates (when missing) and re-enters the remembered directory.
    ~ScopedCurrentDir();

private:
    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

    String mPrevious;
};

}
