#include "VKShellWindow.h"
#include "VKShellContext.h"

namespace VKShellWindow
{

namespace
{

void EndWindow(VKShellContext& context, HWND window, INT_PTR result)
{
    context.mDialog = _null;
    ::EndDialog(window, result);
}

}

INT_PTR HandleMessage(VKShellContext& context, HWND window, UINT message, WPARAM wparam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
        context.mDialog = window;
        return TRUE;
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) != SC_CLOSE)
            return FALSE;
        EndWindow(context, window, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}
