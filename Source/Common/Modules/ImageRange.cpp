/*
 * Finds a text's terminator without reading past the range's end.
 */
#include "Source/Common/Modules/ImageRange.h"

namespace Tessik
{

_bool ImageRange::HoldsText(_dword offset) const
{
    for (_dword at = offset; at < mSize; at++)
        if (mStart[at] == 0)
            return _true;
    return _false;
}

}
