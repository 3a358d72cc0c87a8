// Tessik::CallStack: walks a thread's stack through the system's debug help
// library and names each frame by function, source file and line.
#pragma once

#include "Common/Link.h"
#include "Common/TessikTypes.h"

struct _CONTEXT;

namespace Tessik
{

class CallStack
{
public:
    enum
    {
        _TEXT_LENGTH    = 512, // characters of a frame's name and of its file
        _MAXIMUM_FRAMES = 256, // a walk ends here even on a looping stack
    };

    struct FrameInfo
    {
        _char mName[_TEXT_LENGTH];
        _char mFile[_TEXT_LENGTH];
        _dword mLine;
    };

    // A call stack is a chain of frames from the process heap, innermost first.
    typedef Link<FrameInfo> FrameList;
    typedef FrameList::Node Frame;

    // Appends the calling thread's stack to list, starting with the function
    // that called GetCurrentCallStack. Any thread.
    static void GetCurrentCallStack(FrameList& list);
    // Appends the stack of the calling thread as context describes it (for
    // example the context of an exception). Names and files that cannot be
    // found read "Unknown" with line 0; without the debug help library the
    // list stays empty. Any thread; walks are serialised.
    static void Walk(FrameList& list, const _CONTEXT& context);
    // Unlinks and frees every frame of list.
    static void Clear(FrameList& list);
    // Releases the symbols that the walks loaded, when a walk ever ran.
    static void CleanupSymbols();
};

}
