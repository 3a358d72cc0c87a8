/*
 * Shows trace text in a small window whose handles live in the caller's TraceObject. Show creates
 * the window, and WM_CREATE arrives during that call, so the font and edit control are filled in
 * before the window handle itself is stored. Write delivers text through two private messages, one
 * handled directly on the window's own thread and one carrying a heap copy from other threads;
 * both end in AppendText. The trace pointer kept in the window's user data lets the window clear
 * those handles when it is destroyed.
 */
#include "Source/Common/Diagnostics/TraceWindow.h"
#include "Source/Common/Diagnostics/TraceObject.h"
#include "Source/Common/Diagnostics/WindowClass.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _char* const _CLASS_NAME = L"Tessik Trace Window";
const int _EDIT_ID = 1;

HINSTANCE ModuleInstance()
{
    return static_cast<HINSTANCE>(WindowClass::ModuleInstance());
}

// Runs inside CreateWindowExW. The edit control starts at size 0 by 0 because the WM_SIZE that
// follows lets ResizeEdit place it.
void CreateContents(HWND window, TraceObject* trace)
{
    HFONT font = ::CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Lucida Console");
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
    HWND edit = ::CreateWindowExW(0, L"edit", L"", style, 0, 0, 0, 0, window, (HMENU) (INT_PTR) _EDIT_ID,
        ModuleInstance(), _null);
    ::SendMessageW(edit, WM_SETFONT, (WPARAM) font, FALSE);
    // Without this the control stops taking text at its default limit, long
    // before the line limit empties it.
    ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(trace));
    if (trace != _null)
    {
        trace->mFont = font;
        trace->mEdit = edit;
    }
}

// However the window ends, the trace forgets it and its font, so that no text
// is ever sent to a handle that a later window may reuse.
void ForgetWindow(HWND window)
{
    TraceObject* trace = reinterpret_cast<TraceObject*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // The handle comparison keeps a window the trace no longer refers to from clearing the fields
    // of its successor.
    if (trace == _null || trace->mWindow != window)
        return;
    if (trace->mFont != _null)
        ::DeleteObject(static_cast<HFONT>(trace->mFont));
    trace->mWindow = _null;
    trace->mFont = _null;
    trace->mEdit = _null;
}

void ResizeEdit(HWND window)
{
    RECT client;
    ::GetClientRect(window, &client);
    // A client height of 200 leaves 180 for the edit control; a height of 15 gives -5, which the
    // call below raises to 0.
    const int height = client.bottom - TraceWindow::_BAND_HEIGHT;
    ::MoveWindow(::GetDlgItem(window, _EDIT_ID), 0, TraceWindow::_BAND_HEIGHT, client.right, height > 0 ? height : 0,
        TRUE);
}

void PaintBand(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    RECT band;
    ::GetClientRect(window, &band);
    band.bottom = TraceWindow::_BAND_HEIGHT;
    ::DrawTextW(dc, _CLASS_NAME, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::EndPaint(window, &paint);
}

void AppendText(HWND window, const _char* text)
{
    HWND edit = ::GetDlgItem(window, _EDIT_ID);
    // The check runs before the insertion, so the control may exceed 1000 lines until the next
    // text arrives, which then starts on an emptied control.
    if (::SendMessageW(edit, EM_GETLINECOUNT, 0, 0) > TraceWindow::_MAXIMUM_LINES)
        ::SetWindowTextW(edit, L"");
    // An empty selection at the end turns EM_REPLACESEL into an append; its FALSE keeps the
    // insertion out of the undo buffer.
    const LRESULT end = ::GetWindowTextLengthW(edit);
    ::SendMessageW(edit, EM_SETSEL, (WPARAM) end, (LPARAM) end);
    ::SendMessageW(edit, EM_REPLACESEL, FALSE, (LPARAM) text);
    ::SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case WM_CREATE:
        CreateContents(window, static_cast<TraceObject*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
        break;
    case WM_SIZE:
        ResizeEdit(window);
        break;
    case WM_PAINT:
        PaintBand(window);
        break;
    // This message comes after the child windows are destroyed, so the edit control no longer uses
    // the font when ForgetWindow deletes it.
    case WM_NCDESTROY:
        ForgetWindow(window);
        break;
    case WM_NCHITTEST:
        // The whole window drags like a caption.
        ::DefWindowProcW(window, message, wparam, lparam);
        return HTCAPTION;
    case TraceWindow::_MESSAGE_SEND:
        AppendText(window, reinterpret_cast<const _char*>(lparam));
        break;
    case TraceWindow::_MESSAGE_POST:
        AppendText(window, reinterpret_cast<const _char*>(lparam));
        // The sender gave up the copy when the message was accepted, so it is freed here, after
        // the control has taken the text.
        Memory::Free(reinterpret_cast<void*>(lparam));
        break;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterWindowClass()
{
    WindowClass::Register(_CLASS_NAME, reinterpret_cast<void*>(WindowProc), 0);
}

}

void TraceWindow::Show(TraceObject& trace)
{
    if (trace.mWindow == _null)
    {
        RegisterWindowClass();
        trace.mWindow = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, _CLASS_NAME, L"",
            WS_POPUP | WS_BORDER | WS_THICKFRAME, 0, 0, 400, 300, _null, _null, ModuleInstance(), &trace);
    }
    if (trace.mWindow != _null)
        ::ShowWindow(static_cast<HWND>(trace.mWindow), SW_SHOW);
}

void TraceWindow::Hide(TraceObject& trace)
{
    if (trace.mWindow != _null)
        ::ShowWindow(static_cast<HWND>(trace.mWindow), SW_HIDE);
}

void TraceWindow::Write(TraceObject& trace, const _char* text)
{
    HWND window = static_cast<HWND>(trace.mWindow);
    if (window == _null)
        return;
    // SendMessageW on the same thread calls WindowProc directly and returns when it is done, so
    // the caller's text needs no copy.
    if (::GetWindowThreadProcessId(window, _null) == ::GetCurrentThreadId())
    {
        ::SendMessageW(window, _MESSAGE_SEND, 0, reinterpret_cast<LPARAM>(text));
        return;
    }
    // Between threads SendNotifyMessageW returns without waiting, and the caller's text may be
    // gone before the window reads it, so a copy travels. Its 4096 bytes hold 2048 characters.
    _char* copy = static_cast<_char*>(Memory::Allocate(_TEXT_BLOCK_SIZE));
    if (copy == _null)
        return;
    StringFormatter::CopyString(text, (_dword) -1, copy, _TEXT_BLOCK_SIZE / sizeof(_char));
    if (!::SendNotifyMessageW(window, _MESSAGE_POST, 0, reinterpret_cast<LPARAM>(copy)))
        Memory::Free(copy);
}

void TraceWindow::Destroy(TraceObject& trace)
{
    // Only the window's own thread can destroy it; otherwise the process is
    // ending and the handles are merely dropped.
    if (trace.mWindow != _null)
        ::DestroyWindow(static_cast<HWND>(trace.mWindow));
    // When DestroyWindow succeeded, ForgetWindow has already deleted the font and cleared mFont,
    // so it is not deleted twice.
    if (trace.mFont != _null)
        ::DeleteObject(static_cast<HFONT>(trace.mFont));
    trace.mWindow = _null;
    trace.mFont = _null;
    trace.mEdit = _null;
}

}
