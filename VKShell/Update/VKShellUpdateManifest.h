// The manifest in use as the update procedure measures it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace VKShellUpdate
{

// The bytes of every entry of the manifest in use (total) and of those that no
// mounted archive holds (missing); both 0 without a resource manager.
void CountManifestFiles(_dword& total, _dword& missing);

// The entries of the manifest in use that no mounted archive held when the
// automatic download began, by name and listed size. What is left of them is
// counted again as files arrive, so that the share shown follows the files
// stored, whatever the manifest's sizes count (a manifest may list unpacked
// sizes while the download moves the packed bytes). Shell thread only.
class MissingManifestFiles
{
public:
    // Walks the manifest in use as CountManifestFiles does and remembers the
    // missing entries.
    void Collect(_dword& total, _dword& missing);
    // Forgets the entries that an archive holds now; the listed bytes of those
    // still missing (0 without a resource manager).
    _dword Recount();

private:
    struct Entry
    {
        Tessik::String mName;
        _dword mSize;
    };

    Tessik::Array<Entry> mEntries;
};

}
