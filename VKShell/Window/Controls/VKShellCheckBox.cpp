/*
 * Stores the checked state before redrawing the box synchronously, so the paint that runs inside
 * SetChecked already reads the new value.
 */
#include "VKShell/Window/Controls/VKShellCheckBox.h"

namespace VKShellCheckBox
{

_bool IsChecked(HWND window, int id)
{
    return ::GetWindowLongPtrW(::GetDlgItem(window, id), GWLP_USERDATA) != 0;
}

void SetChecked(HWND window, int id, _bool checked)
{
    HWND box = ::GetDlgItem(window, id);
    ::SetWindowLongPtrW(box, GWLP_USERDATA, checked ? 1 : 0);
    ::RedrawWindow(box, _null, _null, RDW_INVALIDATE | RDW_UPDATENOW);
}

}
