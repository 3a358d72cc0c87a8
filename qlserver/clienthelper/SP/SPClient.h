// QLClientHelper1::SPClient: the client of the session service (protocol
// "SP", server type "MSS"). Its main answer finishes the login that the
// account client started: the session server opens the user's lobby session
// and names the user's lobby identity, the session and the account. It also
// asks for the names of online users. It keeps the session server that the
// framework chose as its current server. Runs on the thread that pumps the
// framework.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

// The session client's own operations, in slot order.
class ISPClient
{
public:
    // 0: kept for callers by slot; nothing.
    virtual void Reserved0(_dword, const QLFC::QLUID*, _dword, _dword, QLFC::QLUID) = 0;
    // 1: writes an info line with the user's id and sends nothing.
    virtual void QueryAccountInfo(_dword context, const QLFC::QLUID* user) = 0;
    // 2: asks the current session server for the names of count accounts;
    // the relay's result.
    virtual _bool QueryOnlineUserName(_dword context, _dword count, const _dword* ids) = 0;

protected:
    ~ISPClient() {}
};

class SPClient final : public ISPClient, public BaseClient
{
public:
    enum
    {
        _PROTO_TYPE = 5,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x8,
        _RESULT_SESSION_CREATED = 105000,
        _SESSION_NAME_KEPT = 31,
        _ACCOUNT_NAME_KEPT = 15,
        // The names answer whose names the buddy list takes.
        _CONTEXT_BUDDY_NAMES = 1,
    };

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The session service's answers, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    void Reserved0(_dword, const QLFC::QLUID*, _dword, _dword, QLFC::QLUID) override {}
    void QueryAccountInfo(_dword context, const QLFC::QLUID* user) override;
    _bool QueryOnlineUserName(_dword context, _dword count, const _dword* ids) override;

private:
    void HandleOnCreateSession(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleOnConfigSession(const _byte* data, _dword length);
    void HandleOnQueryUserName(const QLFC::QLUID* sender, const _byte* data, _dword length);
};

}
