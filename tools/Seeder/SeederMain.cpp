// The seeder's entry: reads the command line and runs the seeder.
#include "tools/Seeder/Seeder.h"

#include "tools/Common/ToolOutput.h"

namespace
{

const _char* const _USAGE =
    L"usage: VKSeeder --tracker tcp://127.0.0.1:PORT --versions FOLDER [--listen tcp://127.0.0.1:PORT]\r\n";

}

int main()
{
    const ToolCommon::CommandLine line;
    SeederTool::Options options;
    const int code = SeederTool::ReadOptions(line, options) ? SeederTool::Run(options) : 2;
    if (code == 2)
        ToolCommon::Print(L"%s", _USAGE);
    return code;
}
