// The master lobby of the lobby stand-in: it takes the status reports of
// game servers and answers nothing. It only reads: the index server stand-in
// hands it every relay to its server type and keeps what it read.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "Source/Network/Sockets/Address.h"
#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace LobbyStandIn
{

class MasterLobbyStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 2,
        _SERVER_TYPE = 0x1,
    };

    // One game server's report: the server type it reports as, its five
    // status values and its address.
    struct Report
    {
        _dword mServerType;
        _dword mValues[5];
        Tessik::Address mGameServer;
    };

    static QLClientHelper1::ServerRecord ServerRecordOf();

    // 1 with the report that request holds; 0 for anything else (another
    // op, a wrong size or a wrong count of value bytes).
    static bool Read(const Bytes& request, Report* report);
};

}
