// Test support of the peer-to-peer monitor window tests: what the window of
// a BT session shows, read from its controls, and its Apply button pressed.
#pragma once

#include "Source/Network/BT/Session/BTSession.h"

#include <string>

namespace BTTest
{

// The text of control id of session's monitor window.
std::wstring MonitorText(Tessik::BTSession& session, _dword id);
// Row index of list id, "<long>" for a row of 512 characters or more.
std::wstring MonitorRow(Tessik::BTSession& session, _dword list, int index);
// The rows of list id.
int MonitorRowNumber(Tessik::BTSession& session, _dword list);
// Types the budgets in KiB/s into the speed fields and presses Apply.
void PressApply(Tessik::BTSession& session, const _char* download, const _char* upload);

}
