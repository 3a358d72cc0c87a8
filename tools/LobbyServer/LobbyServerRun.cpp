// Running the lobby: the network comes up, the index server is given the file
// servers and versions of the options and listens, and the lobby serves until
// the console asks it to stop, printing what its clients send.
#include "tools/LobbyServer/LobbyServer.h"

#include "tools/Common/ConsoleStop.h"
#include "tools/Common/ToolAddressOption.h"
#include "tools/Common/ToolEngine.h"
#include "tools/Common/ToolOutput.h"

#include "Source/Network/Sockets/AddressText.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <vector>

namespace LobbyServerTool
{

namespace
{

// How often the lobby looks for new messages, in milliseconds.
const _dword _WATCH_STEP = 200;

// The file servers of the options, one entry of one address each; 0 for one
// that is no address.
_bool ReadFileServers(const Options& options, std::vector<QLClientHelper1::FSEntry>& servers)
{
    for (_dword index = 0; index < options.mFileServers.Number(); index++)
    {
        QLClientHelper1::FSEntry entry = QLClientHelper1::FSEntry();
        entry.m_AddressCount = 1;
        if (!ToolCommon::ReadAddress(options.mFileServers[index], _false, entry.m_Addresses[0]))
            return _false;
        servers.push_back(entry);
    }
    return _true;
}

// Hands the account server, the service servers, the file servers and the
// versions to the index server and prints the last two.
void Announce(LobbyStandIn::IndexServerStandIn& server, const std::vector<QLClientHelper1::FSEntry>& servers,
              const Options& options)
{
    _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
    for (const QLClientHelper1::FSEntry& entry : servers)
        ToolCommon::Print(L"[LOBBY] File server %s\r\n",
                          Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, entry.m_Addresses[0])
                              .Text());
    std::vector<_dword> versions;
    for (_dword index = 0; index < options.mVersions.Number(); index++)
    {
        versions.push_back(options.mVersions[index]);
        ToolCommon::Print(L"[LOBBY] Version %u.%.3u\r\n", options.mVersions[index] >> 16,
                          options.mVersions[index] & 0xFFFF);
    }
    std::vector<QLClientHelper1::ServerRecord> table = { LobbyStandIn::AccountServerRecord() };
    for (const QLClientHelper1::ServerRecord& chat : LobbyStandIn::ChatServerStandIn::ServerRecords())
        table.push_back(chat);
    for (const QLClientHelper1::ServerRecord& buddy : LobbyStandIn::BuddyServerStandIn::ServerRecords())
        table.push_back(buddy);
    table.push_back(LobbyStandIn::MatchServerStandIn::ServerRecordOf());
    table.push_back(LobbyStandIn::NewsServerStandIn::ServerRecordOf());
    table.push_back(LobbyStandIn::ExchangeServerStandIn::ServerRecordOf());
    for (const QLClientHelper1::ServerRecord& record : LobbyStandIn::DirectoryServerStandIn::ServiceRecords())
        table.push_back(record);
    table.push_back(LobbyStandIn::MasterLobbyStandIn::ServerRecordOf());
    server.SetServers(table);
    server.SetFSEntries(servers);
    server.SetVersions(versions);
}

// Serves until a stop, printing the operation of every message received and
// every line said in a chat room.
void Serve(const LobbyStandIn::IndexServerStandIn& server)
{
    size_t printed = 0;
    size_t chatPrinted = 0;
    while (!ToolCommon::ConsoleStop::Wait(_WATCH_STEP))
    {
        const std::vector<LobbyStandIn::Bytes> received = server.Received();
        for (; printed < received.size(); printed++)
            ToolCommon::Print(L"[LOBBY] Received op %u\r\n", (_dword) LobbyStandIn::OpOf(received[printed]));
        const std::vector<std::wstring> chat = server.ChatLines();
        for (; chatPrinted < chat.size(); chatPrinted++)
            ToolCommon::Print(L"[LOBBY] Chat in room %s\r\n", chat[chatPrinted].c_str());
    }
}

int RunLobby(Tessik::INetworkManager& network, Tessik::IResourceManager&, const void* given)
{
    const Options& options = *static_cast<const Options*>(given);
    Tessik::Address listen;
    std::vector<QLClientHelper1::FSEntry> servers;
    if (!ToolCommon::ReadAddress(options.mListen, _true, listen) || !ReadFileServers(options, servers))
        return 2;
    LobbyStandIn::IndexServerStandIn server(network);
    Announce(server, servers, options);
    if (!server.StartAt(listen))
    {
        ToolCommon::Print(L"cannot listen at %s\r\n", (const _char*) options.mListen);
        return 1;
    }
    ToolCommon::Print(L"[LOBBY] Serving %s\r\n", server.AddressText().c_str());
    Serve(server);
    return 0;
}

}

int Run(const Options& options)
{
    return ToolCommon::RunWithEngine(RunLobby, &options);
}

}
