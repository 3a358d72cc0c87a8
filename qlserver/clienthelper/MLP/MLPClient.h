// QLClientHelper1::MLPClient: the master lobby's report client (protocol
// "MLP", server type "MLS"). A game server reports its status through it; it
// only sends, by its server type, and whatever reaches it is ignored. The
// report is built in the client's one send buffer, so it is called from the
// thread that pumps the framework only.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

class MLPClient final : public TransByServerType
{
public:
    enum
    {
        _PROTO_TYPE = 2,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x1,
        _GAME_SERVER_TYPE = 0x2000,
    };

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // Nothing: the master lobby answers nothing that we wait for.
    void OnReceive(const QLFC::QLUID*, const void*, _dword) override {}

    // The five status values and the game server's address (null: an unset
    // address); 1.
    _dword ReportGameServerStatus(_dword value1, _dword value2, _dword value3, _dword value4, _dword value5,
                                  const Tessik::Address* gameServer);
};

}
