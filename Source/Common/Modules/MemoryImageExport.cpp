// Export lookup of a memory image: the names in order, compared byte for byte;
// the name's ordinal index selects the function. Forwarded exports are not
// followed and give none.
#include "Source/Common/Modules/MemoryImage.h"

#include <string.h>

namespace Tessik
{

namespace
{

// The export directory's tables, checked against the image; 0 when any is
// missing or outside.
_bool CheckExportTables(const ImageRange& image, const IMAGE_EXPORT_DIRECTORY& exports)
{
    return exports.NumberOfNames > 0 && exports.NumberOfFunctions > 0 &&
           image.HoldsArray(exports.AddressOfNames, exports.NumberOfNames, sizeof(_dword)) &&
           image.HoldsArray(exports.AddressOfNameOrdinals, exports.NumberOfNames, sizeof(_word)) &&
           image.HoldsArray(exports.AddressOfFunctions, exports.NumberOfFunctions, sizeof(_dword));
}

}

void* MemoryImage::FindExport(const char* name) const
{
    const IMAGE_DATA_DIRECTORY directory = ImageHeaders::Directory(*mNT, IMAGE_DIRECTORY_ENTRY_EXPORT);
    const ImageRange image = Mapped();
    const IMAGE_EXPORT_DIRECTORY* exports = image.At<const IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
    if (directory.Size == 0 || exports == _null || !CheckExportTables(image, *exports))
        return _null;
    const _dword* names = image.AtIndex<const _dword>(exports->AddressOfNames, 0);
    for (_dword index = 0; index < exports->NumberOfNames; index++)
    {
        if (!image.HoldsText(names[index]) || ::strcmp((const char*) image.Start() + names[index], name) != 0)
            continue;
        const _word function = *image.AtIndex<const _word>(exports->AddressOfNameOrdinals, index);
        if (function >= exports->NumberOfFunctions)
            return _null;
        const _dword address = *image.AtIndex<const _dword>(exports->AddressOfFunctions, function);
        const _bool forwarded = address >= directory.VirtualAddress && address - directory.VirtualAddress < directory.Size;
        return forwarded || address == 0 || address >= image.Size() ? _null : mBase + address;
    }
    return _null;
}

}
