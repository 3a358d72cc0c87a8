// Hover tracking: the control under the mouse asks for hover and leave
// notifications and is painted again on each, so that it can take its hover
// and pressed looks.
#include "VKShell/Window/Controls/VKShellControl.h"

namespace
{

const DWORD _HOVER_TIME = 1;

}

void VKShellControl::TrackMouse(HWND control, UINT message)
{
    if (message == WM_MOUSEMOVE && control != mHovered)
    {
        TRACKMOUSEEVENT track = { sizeof(track), TME_HOVER | TME_LEAVE, control, _HOVER_TIME };
        ::TrackMouseEvent(&track);
        mHovered = control;
    }
    else if (message == WM_MOUSEHOVER)
        ::InvalidateRect(control, _null, FALSE);
    else if (message == WM_MOUSELEAVE)
    {
        // The mouse may already hover the next control.
        if (control == mHovered)
            mHovered = _null;
        ::InvalidateRect(control, _null, FALSE);
    }
}

VKShellSkinLook VKShellControl::LookOf(HWND control) const
{
    VKShellSkinLook look = {};
    look.mDisabled = !::IsWindowEnabled(control);
    look.mHovered = IsHovered(control);
    look.mPressed = IsPressed(control);
    return look;
}

_bool VKShellControl::IsHovered(HWND control) const
{
    return control != _null && control == mHovered;
}

_bool VKShellControl::IsPressed(HWND control) const
{
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return IsHovered(control) && (::GetAsyncKeyState(primary) & 0x8000) != 0;
}
