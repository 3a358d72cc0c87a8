// The trace window: a small always-on-top tool window with a read-only edit
// control that shows the trace text. It belongs to the thread that made it,
// which must pump messages; other threads post their text to it.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct TraceObject;

class TraceWindow
{
public:
    enum
    {
        _MESSAGE_SEND  = 0x0400 + 10, // WM_USER + 10: text from the window's thread
        _MESSAGE_POST  = 0x0400 + 20, // WM_USER + 20: a copied text from another thread
        _BAND_HEIGHT   = 20,
        _MAXIMUM_LINES = 1000,
        _TEXT_BLOCK_SIZE = 4096,       // bytes of a posted copy
    };

    // Makes the window on the calling thread when trace has none, and shows it.
    static void Show(TraceObject& trace);
    // Hides the window when trace has one.
    static void Hide(TraceObject& trace);
    // Appends text to the window: directly on the window's thread, else through
    // a copy that the window frees. Nothing when trace has no window.
    static void Write(TraceObject& trace, const _char* text);
    // Destroys the window and its font; the fields become 0.
    static void Destroy(TraceObject& trace);
};

}
