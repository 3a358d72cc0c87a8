// The news server's entry: reads the command line and serves.
#include "tools/NewsServer/NewsServer.h"

#include "tools/Common/ToolCommandLine.h"
#include "tools/Common/ToolOutput.h"

namespace
{

// Printed after any exit code of 2, so it must fit both a wrong option and a host that is no
// address.
const _char* const _USAGE = L"usage: VKNewsServer --host tcp://127.0.0.1:PORT\r\n";

_bool TakeOption(Tessik::StringPtr option, Tessik::StringPtr value, void* taken)
{
    Tessik::String& host = *static_cast<Tessik::String*>(taken);
    // An empty host means the option has not been taken yet, so a second --host fails just as an
    // unknown option does.
    if (option != L"--host" || host.Length() != 0)
        return _false;
    host = value;
    return _true;
}

}

int main()
{
    const ToolCommon::CommandLine line;
    Tessik::String host;
    // NewsServerTool::Run also returns 2, for text that ReadAddress does not take, and that brings
    // up the usage too.
    const int code = line.ReadPairs(TakeOption, &host) && host.Length() != 0 ? NewsServerTool::Run(host) : 2;
    if (code == 2)
        ToolCommon::Print(L"%s", _USAGE);
    return code;
}
