/*
 * Stack walks turn a register context into a list of named frames. GetCurrentCallStack builds the
 * context from its own frame and passes it to Walk, which takes the function table from DebugHelp,
 * asks the library for one frame after another and stores each in a heap node with name, file and
 * line. Walks and CleanupSymbols hold the same guard, because they share the library's symbol
 * state for the process. Clear frees the nodes with the heap call that matches their allocation.
 */
#include "Source/Common/Diagnostics/CallStack.h"
#include "Source/Common/Diagnostics/DebugHelp.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>
#include <dbghelp.h>
#include <new>

namespace Tessik
{

namespace
{

typedef BOOL (WINAPI* SymInitializeFunction)(HANDLE, PCSTR, BOOL);
typedef BOOL (WINAPI* SymCleanupFunction)(HANDLE);
typedef DWORD (WINAPI* SymSetOptionsFunction)(DWORD);
typedef BOOL (WINAPI* SymGetSymFromAddrFunction)(HANDLE, DWORD, PDWORD, PIMAGEHLP_SYMBOL);
typedef BOOL (WINAPI* SymGetLineFromAddrFunction)(HANDLE, DWORD, PDWORD, PIMAGEHLP_LINE);
typedef BOOL (WINAPI* StackWalkFunction)(DWORD, HANDLE, HANDLE, LPSTACKFRAME, PVOID, PREAD_PROCESS_MEMORY_ROUTINE,
    PFUNCTION_TABLE_ACCESS_ROUTINE, PGET_MODULE_BASE_ROUTINE, PTRANSLATE_ADDRESS_ROUTINE);

const DWORD _MACHINE_I386 = 0x14C;
// Case-insensitive names, deferred loads, and source lines (without the last
// option the library finds no file and line at all).
const DWORD _SYMBOL_OPTIONS = SYMOPT_CASE_INSENSITIVE | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES;
const _char* const _UNKNOWN = L"Unknown";

// The debug help library is not thread-safe: one thread at a time walks or
// cleans up; the owner may enter again (an assertion inside a walk).
volatile LONG sWalkOwner = 0;

// A spin lock that knows its owner: sWalkOwner holds the id of the owning thread, or 0 when free.
// Only the outermost guard of a thread has mOwned set, so a nested guard neither waits nor
// releases the lock early.
class WalkGuard
{
public:
    WalkGuard() : mOwned(_false)
    {
        const LONG self = (LONG) ::GetCurrentThreadId();
        if (sWalkOwner == self)
            return;
        while (::InterlockedCompareExchange(&sWalkOwner, self, 0) != 0)
            ::Sleep(1);
        mOwned = _true;
    }
    ~WalkGuard()
    {
        if (mOwned)
            ::InterlockedExchange(&sWalkOwner, 0);
    }

private:
    _bool mOwned;
};

// Takes raw memory from the process heap and constructs the frame in it; null when the heap gives
// none. Clear must undo both steps itself, as delete does not fit this memory.
CallStack::Frame* NewFrame()
{
    void* memory = ::HeapAlloc(::GetProcessHeap(), 0, sizeof(CallStack::Frame));
    return memory != _null ? new (memory) CallStack::Frame() : _null;
}

void NameFrame(const DebugHelpTable& table, DWORD address, CallStack::FrameInfo& info)
{
    HANDLE process = ::GetCurrentProcess();
    // The symbol name is written behind the fixed structure, so the buffer adds room for it.
    _byte symbolBuffer[sizeof(IMAGEHLP_SYMBOL) + CallStack::_TEXT_LENGTH];
    ::ZeroMemory(symbolBuffer, sizeof(symbolBuffer));
    IMAGEHLP_SYMBOL* symbol = reinterpret_cast<IMAGEHLP_SYMBOL*>(symbolBuffer);
    symbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL);
    symbol->MaxNameLength = CallStack::_TEXT_LENGTH;
    DWORD displacement = 0;
    if (((SymGetSymFromAddrFunction) table.mSymGetSymFromAddr)(process, address, &displacement, symbol))
        StringFormatter::AnsiToUnicode(symbol->Name, info.mName, CallStack::_TEXT_LENGTH);
    IMAGEHLP_LINE line;
    ::ZeroMemory(&line, sizeof(line));
    line.SizeOfStruct = sizeof(line);
    if (((SymGetLineFromAddrFunction) table.mSymGetLineFromAddr)(process, address, &displacement, &line))
    {
        StringFormatter::AnsiToUnicode(line.FileName, info.mFile, CallStack::_TEXT_LENGTH);
        info.mLine = line.LineNumber;
    }
}

void DescribeFrame(const DebugHelpTable& table, const STACKFRAME& frame, CallStack::FrameInfo& info)
{
    StringFormatter::CopyString(_UNKNOWN, (_dword) -1, info.mName, CallStack::_TEXT_LENGTH);
    StringFormatter::CopyString(_UNKNOWN, (_dword) -1, info.mFile, CallStack::_TEXT_LENGTH);
    info.mLine = 0;
    if (frame.AddrFrame.Offset != 0)
        NameFrame(table, frame.AddrPC.Offset, info);
}

void StartFrame(const CONTEXT& context, STACKFRAME& frame)
{
    ::ZeroMemory(&frame, sizeof(frame));
    frame.AddrPC.Offset = context.Eip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Esp;
    frame.AddrStack.Mode = AddrModeFlat;
}

}

// Built with a frame pointer so that the caller's registers can be read from
// this function's own frame: saved frame pointer, return address, and the
// caller's stack pointer right behind them.
__attribute__((noinline, optimize("no-omit-frame-pointer")))
void CallStack::GetCurrentCallStack(FrameList& list)
{
    void* const* frame = static_cast<void* const*>(__builtin_frame_address(0));
    CONTEXT context;
    ::ZeroMemory(&context, sizeof(context));
    context.ContextFlags = CONTEXT_CONTROL;
    // With 4-byte pointers and a frame at 0x1000, the saved frame pointer is read at 0x1000, the
    // return address at 0x1004, and the caller's stack pointer is 0x1008.
    context.Ebp = (DWORD) frame[0];
    context.Eip = (DWORD) frame[1];
    context.Esp = (DWORD) (frame + 2);
    Walk(list, context);
}

void CallStack::Walk(FrameList& list, const _CONTEXT& context)
{
    const DebugHelpTable& table = *DebugHelp::GetTable();
    if (!DebugHelp::CanWalk(table))
        return;
    WalkGuard guard;
    HANDLE process = ::GetCurrentProcess();
    ((SymSetOptionsFunction) table.mSymSetOptions)(_SYMBOL_OPTIONS);
    ((SymInitializeFunction) table.mSymInitialize)(process, _null, TRUE);
    // StackWalk updates the context it is given, so the caller's constant one is copied.
    CONTEXT walked = context;
    STACKFRAME frame;
    StartFrame(walked, frame);
    StackWalkFunction stackWalk = (StackWalkFunction) table.mStackWalk;
    for (_dword count = 0; count < _MAXIMUM_FRAMES; count++)
    {
        if (!stackWalk(_MACHINE_I386, process, ::GetCurrentThread(), &frame, &walked, _null,
                (PFUNCTION_TABLE_ACCESS_ROUTINE) table.mSymFunctionTableAccess,
                (PGET_MODULE_BASE_ROUTINE) table.mSymGetModuleBase, _null))
            break;
        Frame* node = NewFrame();
        if (node == _null)
            break;
        DescribeFrame(table, frame, node->mElement);
        list.InsertTail(node);
    }
}

void CallStack::Clear(FrameList& list)
{
    // The head is read anew on each pass, and the node is unlinked before it is destroyed, while
    // its links are still valid.
    while (list.GetHead() != _null)
    {
        Frame* node = list.GetHead();
        list.Remove(node);
        node->~Frame();
        ::HeapFree(::GetProcessHeap(), 0, node);
    }
}

void CallStack::CleanupSymbols()
{
    // Asks the registry, not DebugHelp::GetTable, which would load the library just to clean up
    // after no walk.
    const DebugHelpTable* table = TraceRegistry::GetDebugHelpTable();
    if (table == _null || table->mSymCleanup == _null)
        return;
    WalkGuard guard;
    ((SymCleanupFunction) table->mSymCleanup)(::GetCurrentProcess());
}

}
