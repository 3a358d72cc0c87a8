// Test support of the processor tests: the published network manager of each
// test, processors on deferred sessions whose events the test thread pumps,
// a protocol processor that records what it is told, and connect callbacks
// that record their results.
#pragma once

#include "tests/qlserver/Support/QLTestSupport.h"
#include "tests/qlserver/Support/ScriptedLobbyServer.h"

#include "Source/Common/System/Clock.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What a connect callback or a processor's OnConnectResult reported.
struct ReportedResult
{
    QLFC::QLUID mQLUID;
    QLFC::QLIP::ConnectResult mResult;  // only m_Result and m_User for callbacks
};

// Records every call; its type is chosen at construction.
class RecordingProcessor : public QLFC::QLIP::IProcessor
{
public:
    explicit RecordingProcessor(_byte type = 0) : mType(type) {}

    void OnConnectResult(const QLFC::QLUID* qluid, const QLFC::QLIP::ConnectResult* result) override;
    _bool OnReceiveByHandle(_dword handle, const void* payload, _dword length, _byte type, _dword version) override;
    _bool OnReceive(const QLFC::QLUID* source, const void* payload, _dword length, _byte type,
                    _dword version) override;
    void OnConnectionDeleted(_dword handle) override { mDeleted.push_back(handle); }
    void OnDisconnect(const QLFC::QLUID* qluid, _dword reason) override;
    _byte GetProcessorType() override { return mType; }

    struct Packet
    {
        QLFC::QLUID mSource;   // unset for packets by handle
        _dword mHandle;        // 0 for packets by QLUID
        Bytes mPayload;
        _byte mType;
        _dword mVersion;
    };

    _byte mType;
    std::vector<ReportedResult> mResults;
    std::vector<Packet> mPackets;
    std::vector<_dword> mDeleted;
    std::vector<std::pair<QLFC::QLUID, _dword>> mDisconnects;
};

// A connect callback: user is a std::vector<ReportedResult>*.
void RecordConnectResult(_dword result, _dword user, const QLFC::QLUID* qluid);

class QLIPProcessorTest : public ::testing::Test
{
protected:
    // The manager exists from construction, so that members of derived
    // fixtures can make processors.
    QLIPProcessorTest() : mManager(Tessik::CreateNetworkManager()) {}
    void TearDown() override;

    // A processor of init type 3 on a deferred session sessionID, logging to
    // log; it names serverSession as the remote session of its connects.
    QLFC::QLIP::IQLIP* NewProcessor(_dword sessionID, RecordingLog& log, _dword serverSession = _SERVER_SESSION);
    // Delivers the deferred events on this thread until condition holds (1)
    // or the generous bound passes (0).
    bool Pump(const std::function<bool()>& condition);
    // A scripted server on session _SERVER_SESSION.
    ScriptedLobbyServer& Server();
    // A processor's session.
    Tessik::INetworkSession* SessionOf(QLFC::QLIP::IQLIP* processor);
    // A QLUID of a server of type and id.
    static QLFC::QLUID ServerQLUID(_dword type, _dword id);

    enum
    {
        _SERVER_SESSION = 3,
        _CONNECTING_TIMEOUT = 40001,  // a connect nobody answers has failed
    };

    Tessik::INetworkManager* mManager;
    std::vector<QLFC::QLIP::IQLIP*> mProcessors;
    std::unique_ptr<ScriptedLobbyServer> mServer;
};

// Frames as a peer sends them.
Bytes WrapperFrame(_byte type, _dword version, const Bytes& payload);
Bytes ProxyWrapperFrame(_byte type, const QLFC::QLUID& source, const QLFC::QLUID& destination, const Bytes& payload);
Bytes SyncProxyFrame(_dword changeType, const std::vector<QLFC::QLUID>& servers);
Bytes ConnectReqFrame(_dword cookie, _byte connectType, const QLFC::QLUID& requester);
Bytes DT1Connect(_dword cookie, _byte connectType);
Bytes DT1WrapperFrame(_byte type, const Bytes& payload);
Bytes DT2WrapperFrame(_byte type, const QLFC::QLUID& source, const Bytes& payload);
Bytes DT2Connect(_dword cookie, _byte connectType, const QLFC::QLUID& requester);
