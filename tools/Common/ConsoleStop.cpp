#include "tools/Common/ConsoleStop.h"

#include <windows.h>

namespace ToolCommon
{

namespace
{

HANDLE sStopEvent = nullptr;

BOOL WINAPI OnConsoleStop(DWORD)
{
    ::SetEvent(sStopEvent);
    return TRUE;
}

}

_bool ConsoleStop::Install()
{
    sStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Without a console no stop comes from it; the tool is then ended from
    // outside.
    ::SetConsoleCtrlHandler(OnConsoleStop, TRUE);
    return sStopEvent != nullptr;
}

_bool ConsoleStop::Wait(_dword milliseconds)
{
    return sStopEvent != nullptr && ::WaitForSingleObject(sStopEvent, milliseconds) == WAIT_OBJECT_0;
}

void ConsoleStop::Release()
{
    ::SetConsoleCtrlHandler(OnConsoleStop, FALSE);
    if (sStopEvent != nullptr)
        ::CloseHandle(sStopEvent);
    sStopEvent = nullptr;
}

}
