// QLClientHelper1::NewsClient: the client of the news service (protocol
// "NP", server type "NS"). It asks the news server that the framework chose
// for the news in a language and hands the user the answer's text split into
// its parts. Keeps nothing of its own; runs on the thread that pumps the
// framework.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

class NewsClient final : public BaseClient
{
public:
    enum
    {
        _PROTO_TYPE = 11,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x20000,
    };

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The news answer, checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // Asks the current news server for the news in language; the relay's
    // result. The answer comes back with context.
    _bool QueryNews(_dword context, _word language);

private:
    void OnQueryNewsRecv(const QLFC::QLUID* sender, const _byte* data, _dword length);
};

}
