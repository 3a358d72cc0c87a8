/*
 * Turns the window's messages into the behaviour of a self-drawn frame with a minimise and a close
 * button. Hit tests double as mouse tracking: they refresh the button states and the caption
 * light, and repaint the caption when one of these changed. A press on a button captures the
 * mouse, and the release then minimises or closes. Handle is the entry: 0 ends the message there,
 * 1 leaves it to the caller.
 */
#include "VKShell/Window/Frame/VKShellFrame.h"

#include <windowsx.h>

namespace
{

// GetAsyncKeyState reads the physical buttons, so with swapped buttons the primary one is
// VK_RBUTTON. The top bit of its answer means down right now.
_bool IsPrimaryButtonDown()
{
    const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (::GetAsyncKeyState(button) & 0x8000) != 0;
}

POINT PointOf(LPARAM lparam)
{
    POINT point = { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
    return point;
}

}

// Both frame and point are in screen coordinates. Each button is 20 pixels wide, with 3 between
// them: for frame.right 800 and mFrameWidth 8, minimise answers for x 748 to 767 and close for 771
// to 790. PaintCaption draws them with the same 44 and 21, so the two places must change together.
_dword VKShellFrame::ButtonAt(const RECT& frame, POINT point) const
{
    const int bottom = frame.top + 19 + mFrameHeight + (6 - mFrameHeight) / 2;
    if (point.y < frame.top + 4 || point.y > bottom)
        return _HIT_NONE;
    const int right = frame.right - mFrameWidth;
    if (point.x >= right - 44 && point.x <= right - 25)
        return _HIT_MINIMISE;
    if (point.x >= right - 21 && point.x <= right - 2)
        return _HIT_CLOSE;
    return _HIT_NONE;
}

_dword VKShellFrame::Handle(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result)
{
    if (mWindow == _null)
        return 1;
    switch (message)
    {
    case WM_SETCURSOR:
    case WM_NCLBUTTONDBLCLK:
        result = WithoutSystemMenu(message, wparam, lparam);
        return 0;
    case WM_NCLBUTTONDOWN:
        return ButtonDown(wparam, lparam, result);
    case WM_NCLBUTTONUP:
        return ButtonUp(PointOf(lparam));
    case WM_LBUTTONUP:
    {
        // While ButtonDown's capture holds, the release arrives as a client message in client
        // coordinates, but ButtonAt needs screen ones.
        POINT point = PointOf(lparam);
        ::ClientToScreen(mWindow, &point);
        return ButtonUp(point);
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE)
        {
            ::SetWindowPos(mWindow, _null, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Paint(_false);
        }
        else
            ::SetWindowPos(mWindow, HWND_NOTOPMOST, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return 1;
    case WM_KILLFOCUS:
        Paint(_true);
        result = 0;
        return 0;
    case WM_NCCALCSIZE:
        return CalculateSize(lparam, result);
    case WM_NCHITTEST:
        return HitTest(lparam, result);
    case WM_NCPAINT:
        Paint(_false);
        result = 0;
        return 0;
    case WM_NCACTIVATE:
        return Activate(wparam, lparam, result);
    default:
        return 1;
    }
}

// The system draws no caption buttons of its own while the window has no
// system menu.
LRESULT VKShellFrame::WithoutSystemMenu(UINT message, WPARAM wparam, LPARAM lparam)
{
    // A call nested in the default procedure, as during a window drag, reads the style without
    // WS_SYSMENU and writes that back; the outermost call then restores the bit.
    const LONG style = ::GetWindowLongW(mWindow, GWL_STYLE);
    ::SetWindowLongW(mWindow, GWL_STYLE, style & ~WS_SYSMENU);
    const LRESULT result = ::DefWindowProcW(mWindow, message, wparam, lparam);
    ::SetWindowLongW(mWindow, GWL_STYLE, style);
    return result;
}

_dword VKShellFrame::CalculateSize(LPARAM lparam, LRESULT& result)
{
    // In both forms of WM_NCCALCSIZE the proposed window rectangle comes first at lparam, so one
    // cast serves. The adjustments apply before the default procedure takes off the frame: with
    // mSideAdjust 2, a left edge of 100 becomes 102.
    RECT* proposed = (RECT*) lparam;
    if (proposed == _null)
        return 1;
    proposed->left += mSideAdjust;
    proposed->right -= mSideAdjust;
    proposed->bottom -= mSideAdjust;
    proposed->top += mTopAdjust;
    result = ::DefWindowProcW(mWindow, WM_NCCALCSIZE, 0, lparam);
    return 0;
}

// The caption and the system's own buttons all answer as caption, so that the
// window is dragged there and no system button acts.
_dword VKShellFrame::HitTest(LPARAM lparam, LRESULT& result)
{
    const POINT point = PointOf(lparam);
    UpdateButtons(point, IsPrimaryButtonDown());
    UpdateCaptionLight(point);
    result = ::DefWindowProcW(mWindow, WM_NCHITTEST, 0, lparam);
    if (result == HTSYSMENU || result == HTMINBUTTON || result == HTMAXBUTTON || result == HTCLOSE)
        result = HTCAPTION;
    return 0;
}

_dword VKShellFrame::ButtonDown(WPARAM wparam, LPARAM lparam, LRESULT& result)
{
    if (wparam == HTCAPTION)
    {
        const POINT point = PointOf(lparam);
        UpdateButtons(point, _true);
        RECT frame;
        ::GetWindowRect(mWindow, &frame);
        // HitTest reports the buttons as caption too, so only the point tells them apart.
        // Returning here keeps the press from the default procedure, which would start a window
        // drag.
        if (ButtonAt(frame, point) != _HIT_NONE)
        {
            ::SetCapture(mWindow);
            result = 0;
            return 0;
        }
    }
    result = WithoutSystemMenu(WM_NCLBUTTONDOWN, wparam, lparam);
    return 0;
}

_dword VKShellFrame::ButtonUp(POINT point)
{
    mMinBtnPressed = _false;
    mCloseBtnPressed = _false;
    RECT frame;
    ::GetWindowRect(mWindow, &frame);
    // Settled before the window is minimised, since that changes its rectangle.
    const _dword button = ButtonAt(frame, point);
    if (::GetCapture() == mWindow)
        ::ReleaseCapture();
    if (button == _HIT_MINIMISE)
    {
        ::ShowWindow(mWindow, SW_MINIMIZE);
        Paint(_false);
    }
    else if (button == _HIT_CLOSE)
    {
        // The system close command: the dialog ends the window with 0.
        ::SendMessageW(mWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
        Paint(_false);
    }
    return button == _HIT_NONE ? 1 : 0;
}

_dword VKShellFrame::Activate(WPARAM wparam, LPARAM lparam, LRESULT& result)
{
    // Answering without the default procedure keeps it from drawing the system's caption over this
    // one.
    if (wparam != 0)
    {
        ::SetWindowPos(mWindow, _null, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        Paint(_false);
        result = TRUE;
        return 0;
    }
    if (lparam != 0)
        return 1;
    ::SetWindowPos(mWindow, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    result = TRUE;
    return 0;
}

void VKShellFrame::UpdateButtons(POINT point, _bool buttonDown)
{
    RECT frame;
    ::GetWindowRect(mWindow, &frame);
    const _dword button = ButtonAt(frame, point);
    // The old states are kept for comparison, because hit tests come with every mouse move and a
    // repaint each time would be wasted.
    const int min = mMinBtnState, close = mCloseBtnState;
    UpdateButton(mMinBtnState, mMinBtnPressed, button == _HIT_MINIMISE, buttonDown);
    UpdateButton(mCloseBtnState, mCloseBtnPressed, button == _HIT_CLOSE, buttonDown);
    TESSIK_ASSERT(mMinBtnState < _BS_MAX);
    TESSIK_ASSERT(mCloseBtnState < _BS_MAX);
    if (min != mMinBtnState || close != mCloseBtnState)
        Paint(_true);
}

void VKShellFrame::UpdateButton(int& state, _bool& pressed, _bool inside, _bool buttonDown)
{
    // A state of _BS_KEEP stays frozen whatever the mouse does.
    if (state == _BS_KEEP)
        return;
    if (!inside)
        state = _BS_NORMAL;
    else if (!buttonDown)
        state = _BS_HOVER;
    else
    {
        state = _BS_PRESSED;
        pressed = _true;
    }
}

void VKShellFrame::UpdateCaptionLight(POINT point)
{
    RECT frame;
    ::GetWindowRect(mWindow, &frame);
    const _bool lit = point.x >= frame.left && point.x < frame.right && point.y >= frame.top &&
                      point.y < frame.top + _CAPTION_HEIGHT;
    if (lit == mCaptionLit)
        return;
    mCaptionLit = lit;
    Paint(_true);
}
