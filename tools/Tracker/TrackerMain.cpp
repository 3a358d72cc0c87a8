// The tracker's entry: reads the command line and runs the tracker.
#include "tools/Tracker/Tracker.h"

#include "tools/Common/ToolCommandLine.h"
#include "tools/Common/ToolOutput.h"

namespace
{

const _char* const _USAGE =
    L"usage: VKTracker --host tcp://127.0.0.1:PORT [--host udp://...] --versions FOLDER "
    L"[--seeder-address ADDRESS]... [--client-log FOLDER]\r\n";

}

int main()
{
    const ToolCommon::CommandLine line;
    TrackerTool::Options options;
    // The engine starts only once the options are accepted.
    const int code = TrackerTool::ReadOptions(line, options) ? TrackerTool::Run(options) : 2;
    // Run also gives 2, for a bad host or seeder address, so the usage then follows the line
    // naming that address.
    if (code == 2)
        ToolCommon::Print(L"%s", _USAGE);
    return code;
}
