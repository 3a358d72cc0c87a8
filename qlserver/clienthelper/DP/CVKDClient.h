// QLClientHelper1::CVKDClient: the client of the game-data service (protocol
// "DP", server type "VKS"). It sends the game's own data requests, each
// timed, by its server type and hands every answer to the user, also one
// whose request timed out. Runs on the thread that pumps the framework.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

class CVKDClient final : public TransByServerType
{
public:
    enum
    {
        _PROTO_TYPE = 13,
        _PROTO_VERSION = 0x1001e,
        _SERVER_TYPE = 0x10000,
    };

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The game-data answer, checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // The four values and length payload bytes; 0 with an error line when
    // the request cannot be built, else the relay's result.
    _bool SendVKDataRequest(_dword value1, _dword value2, _dword value3, _dword value4, _dword length,
                            const void* payload);

private:
    void OnVKDataResponse(const QLFC::QLUID* sender, const _byte* data, _dword length);
};

}
