// The tracker's entry: reads the command line and runs the tracker.
#include "Tracker.h"

#include "Common/Console.h"

#include <windows.h>
#include <shellapi.h>

namespace
{

const _char* const _USAGE =
    L"usage: VKTracker --host tcp://127.0.0.1:PORT [--host udp://...] --versions FOLDER "
    L"[--seeder-address ADDRESS]... [--client-log FOLDER]\r\n";

}

int main()
{
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr)
        return 2;
    TrackerTool::Options options;
    const _bool read = TrackerTool::ReadOptions(count - 1, arguments + 1, options);
    ::LocalFree(arguments);
    const int code = read ? TrackerTool::Run(options) : 2;
    if (code == 2)
        Tessik::Console::Print(L"%s", _USAGE);
    return code;
}
