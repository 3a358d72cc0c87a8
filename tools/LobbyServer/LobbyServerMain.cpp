// The lobby program's entry: reads the command line and runs the lobby.
#include "tools/LobbyServer/LobbyServer.h"

#include "tools/Common/ToolOutput.h"

namespace
{

const _char* const _USAGE =
    L"usage: VKLobby --file-server tcp://127.0.0.1:PORT [--file-server ...]... --version MAJOR.MINOR "
    L"[--version ...]... [--listen tcp://127.0.0.1:PORT]\r\n";

}

int main()
{
    const ToolCommon::CommandLine line;
    LobbyServerTool::Options options;
    const int code = LobbyServerTool::ReadOptions(line, options) ? LobbyServerTool::Run(options) : 2;
    if (code == 2)
        ToolCommon::Print(L"%s", _USAGE);
    return code;
}
