/*
 * Reads and operates a session's monitor window from outside through plain Win32 messages. The
 * helpers find a control by its id in the window that the session reports, then query or change it
 * with calls that return after the window has handled them, so a test can check the result
 * straight away.
 */
#include "tests/Network/BT/Support/BTMonitorView.h"

#include "Source/Network/BT/Monitor/BTMonitorForm.h"

#include <windows.h>

namespace BTTest
{

namespace
{

const int _TEXT_LIMIT = 512;

HWND Control(Tessik::BTSession& session, _dword id)
{
    return ::GetDlgItem(static_cast<HWND>(session.GetMonitorWindow()), (int) id);
}

}

std::wstring MonitorText(Tessik::BTSession& session, _dword id)
{
    _char text[_TEXT_LIMIT] = {};
    ::GetWindowTextW(Control(session, id), text, _TEXT_LIMIT);
    return text;
}

std::wstring MonitorRow(Tessik::BTSession& session, _dword list, int index)
{
    _char text[_TEXT_LIMIT] = {};
    // LB_GETTEXT takes no buffer size, so the length is asked first; 511 characters plus the
    // terminator just fit.
    if (::SendMessageW(Control(session, list), LB_GETTEXTLEN, (WPARAM) index, 0) >= _TEXT_LIMIT)
        return L"<long>";
    ::SendMessageW(Control(session, list), LB_GETTEXT, (WPARAM) index, (LPARAM) text);
    return text;
}

int MonitorRowNumber(Tessik::BTSession& session, _dword list)
{
    return (int) ::SendMessageW(Control(session, list), LB_GETCOUNT, 0, 0);
}

// Both fields are filled before the click is sent, because the click's handler is what reads them.
void PressApply(Tessik::BTSession& session, const _char* download, const _char* upload)
{
    namespace BTMonitorForm = Tessik::BTMonitorForm;
    ::SetWindowTextW(Control(session, BTMonitorForm::_ID_DOWNLOAD_FIELD), download);
    ::SetWindowTextW(Control(session, BTMonitorForm::_ID_UPLOAD_FIELD), upload);
    ::SendMessageW(static_cast<HWND>(session.GetMonitorWindow()), WM_COMMAND,
                   MAKEWPARAM(BTMonitorForm::_ID_APPLY, BN_CLICKED),
                   (LPARAM) Control(session, BTMonitorForm::_ID_APPLY));
}

}
