// QLClientHelper1::GuildClient: the client of the guild-data service
// (server type "GLS"). Its requests have the game-data form and are timed;
// they go to the guild server that the framework chose, or to the one that
// the directory named, which this client keeps (all zero while none is
// known). Runs on the thread that pumps the framework.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

class GuildClient final : public BaseClient
{
public:
    enum
    {
        _PROTO_TYPE = 16,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x1000000,
    };

    // No guild server known.
    GuildClient();

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The guild-data answer, checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // The four values and length payload bytes to the current server, with
    // the send line; 0 with an error line when the request cannot be built,
    // else the relay's result.
    _bool SendGuildDataRequest(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                               const void* payload);
    // The same to the guild server that the directory named, without a send
    // line; nothing at all (0) while none is known.
    _bool SendGuildData(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                        const void* payload);
    // The directory's answer: the guild server found, or none (null).
    void SetGuildServer(const QLFC::QLUID* server);

private:
    void OnGLSDataResponse(const QLFC::QLUID* sender, const _byte* data, _dword length);

    QLFC::QLUID m_GuildServer;
};

}
