/*
 * Puts a text on the Windows clipboard by copying it into a movable global block, the kind
 * SetClipboardData takes, and handing that block over.
 */
#include <windows.h>

#include "Source/Common/System/System.h"

namespace Tessik
{

namespace
{

// A movable block holding text and its terminator, or null.
HGLOBAL CopyToGlobalBlock(StringPtr text)
{
    const _dword bytes = text.SizeOfBytes();
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (block == _null)
        return _null;
    void* data = ::GlobalLock(block);
    if (data == _null)
    {
        ::GlobalFree(block);
        return _null;
    }
    ::CopyMemory(data, (const _char*) text, bytes);
    ::GlobalUnlock(block);
    return block;
}

}

_bool System::CopyToClipboard(StringPtr text)
{
    if (!::OpenClipboard(_null))
        return _false;
    HGLOBAL block = CopyToGlobalBlock(text);
    _bool handedOver = _false;
    // The clipboard is emptied only once the block exists, so a failed allocation leaves the
    // earlier contents in place.
    if (block != _null)
    {
        ::EmptyClipboard();
        // Once handed over the block belongs to the clipboard.
        handedOver = ::SetClipboardData(CF_UNICODETEXT, block) != _null;
        if (!handedOver)
            ::GlobalFree(block);
    }
    ::CloseClipboard();
    return handedOver;
}

}
