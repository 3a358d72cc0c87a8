// QLClientHelper1::DSPClient: the directory client (server type "DSPS"). It
// asks the directory which game-data server and which guild server serve
// the caller, gives the guild client the guild server it names, and passes
// data requests on to the directory. Every request goes by its server type.
// Runs on the thread that pumps the framework.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

class GuildClient;

class DSPClient final : public TransByServerType
{
public:
    enum
    {
        _PROTO_TYPE = 17,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x2000000,
        _RESULT_GUILD_SERVER_FOUND = 10447,
        _INLINE_DATA_REQUEST = 2048,
    };

    // guild gets the guild server of each answer; it outlives this client.
    explicit DSPClient(GuildClient& guild);

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The directory's two answers, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // The relay's results.
    _bool GetVKDS();
    _bool GetGLS(_dword value);
    // A data request of the caller's value and length payload bytes; 0 with
    // an error line when it would not fit in a message length or the
    // payload is missing.
    _bool SendDSPData(_dword value, const void* payload, _dword length);

private:
    void OnClientGetVKDSResultRecv(const _byte* data, _dword length);
    void OnClientGetGLSResultRecv(const _byte* data, _dword length);
    _bool SendDataRequest(_byte* buffer, _dword value, const void* payload, _dword length);

    GuildClient& m_Guild;
};

}
