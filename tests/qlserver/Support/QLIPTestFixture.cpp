/*
 * Gives processor tests a network manager whose events arrive on the test's own thread, and frames
 * in the form a peer sends them. NewProcessor defers the events of its session and Pump delivers
 * them while it waits, so a test starts an action and then pumps until the recorded lists show the
 * result. The frame builders use no fixture state and return plain bytes.
 */
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"
#include "Protocol/QLIPOlderFrames.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Threads/Lock.h"
#include "tests/Support/GenerousWait.h"

#include <windows.h>

using namespace QLFC::QLIP;
using QLFC::QLUID;

namespace
{

using TestSupport::_GENEROUS_WAIT;

}

void RecordingProcessor::OnConnectResult(const QLUID* qluid, const ConnectResult* result)
{
    mResults.push_back(ReportedResult{ *qluid, *result });
}

_bool RecordingProcessor::OnReceiveByHandle(_dword handle, const void* payload, _dword length, _byte type,
                                            _dword version)
{
    // Both receive methods add to one list, so packets by handle and by QLUID keep their common
    // order of arrival.
    mPackets.push_back(Packet{ QLUID(), handle, Bytes(static_cast<const char*>(payload), length), type, version });
    return _true;
}

_bool RecordingProcessor::OnReceive(const QLUID* source, const void* payload, _dword length, _byte type,
                                    _dword version)
{
    mPackets.push_back(Packet{ *source, 0, Bytes(static_cast<const char*>(payload), length), type, version });
    return _true;
}

void RecordingProcessor::OnDisconnect(const QLUID* qluid, _dword reason)
{
    mDisconnects.push_back(std::make_pair(*qluid, reason));
}

void RecordConnectResult(_dword result, _dword user, const QLUID* qluid)
{
    ConnectResult reported = {};
    reported.m_Result = result;
    reported.m_User = user;
    // The user value is a pointer carried in a _dword, which works only where pointers fit in 32
    // bits; the vector must outlive the connect.
    reinterpret_cast<std::vector<ReportedResult>*>(user)->push_back(ReportedResult{ *qluid, reported });
}

void QLIPProcessorTest::TearDown()
{
    // Processors and the server work on sessions of the manager, so both go before it does.
    for (IQLIP* processor : mProcessors)
        processor->Release();
    mServer.reset();
    mManager->DeleteSingleton(1);
}

IQLIP* QLIPProcessorTest::NewProcessor(_dword sessionID, RecordingLog& log, _dword serverSession)
{
    IQLIP* processor = CreateQLIPProcessor(serverSession);
    // Kept before Initialize, so that TearDown releases the processor even when the expectation
    // below fails; a test must not release it itself.
    mProcessors.push_back(processor);
    EXPECT_TRUE(processor->Initialize(&log, 3, sessionID, 16));
    mManager->SetSessionDeferred(sessionID, 1);
    return processor;
}

bool QLIPProcessorTest::Pump(const std::function<bool()>& condition)
{
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32.
    while (::GetTickCount() - start < _GENEROUS_WAIT)
    {
        mManager->ProcessCallbacks(0);
        {
            // The condition runs under the manager's lock, but the sleep does not, which leaves
            // other threads room to work between rounds.
            Tessik::ScopedLock lock(*mManager->GetLock());
            if (condition())
                return true;
        }
        ::Sleep(1);
    }
    return false;
}

ScriptedLobbyServer& QLIPProcessorTest::Server()
{
    // Made on first use, so a test that never asks for the server runs without one.
    if (!mServer)
        mServer.reset(new ScriptedLobbyServer(*mManager, _SERVER_SESSION));
    return *mServer;
}

Tessik::INetworkSession* QLIPProcessorTest::SessionOf(IQLIP* processor)
{
    return mManager->GetSession(processor->GetSessionID());
}

QLUID QLIPProcessorTest::ServerQLUID(_dword type, _dword id)
{
    QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = (type << 16) | id;
    return qluid;
}

namespace
{

Bytes BufferBytes(const QLFC::Utils::PacketBuffer& buffer, _dword length)
{
    return Bytes(reinterpret_cast<const char*>(buffer.GetData()), length);
}

}

Bytes WrapperFrame(_byte type, _dword version, const Bytes& payload)
{
    QLFC::Utils::PacketBuffer buffer;
    // BufferBytes takes the buffer by reference and reads it only in its body, after the nested
    // build has filled it and returned the frame's length.
    return BufferBytes(buffer, BuildWrapperReq(buffer, type, version, payload.data(), (_dword) payload.size()));
}

Bytes ProxyWrapperFrame(_byte type, const QLUID& source, const QLUID& destination, const Bytes& payload)
{
    QLFC::Utils::PacketBuffer buffer;
    return BufferBytes(buffer, BuildProxyWrapperReq(buffer, type, 1, source, destination, payload.data(),
                                                    (_dword) payload.size()));
}

Bytes SyncProxyFrame(_dword changeType, const std::vector<QLUID>& servers)
{
    QLFC::Utils::PacketBuffer buffer;
    return BufferBytes(buffer, BuildSyncProxyReq(buffer, changeType, servers.data(), (_dword) servers.size()));
}

Bytes ConnectReqFrame(_dword cookie, _byte connectType, const QLUID& requester)
{
    return FrameBytes(MakeConnectReq(cookie, connectType, requester, 0x7F000001, 1));
}

Bytes DT1WrapperFrame(_byte type, const Bytes& payload)
{
    QLFC::Utils::PacketBuffer buffer;
    return BufferBytes(buffer, BuildDT1WrapperReq(buffer, 1, 1, type, 1, payload.data(), (_dword) payload.size()));
}

Bytes DT2WrapperFrame(_byte type, const QLUID& source, const Bytes& payload)
{
    QLFC::Utils::PacketBuffer buffer;
    return BufferBytes(buffer, BuildDT2WrapperReq(buffer, source, type, 1, payload.data(), (_dword) payload.size()));
}

Bytes DT1Connect(_dword cookie, _byte connectType)
{
    DT1ConnectReq request = {};
    request.m_Header = DTHeader{ 0, 1, 1, 0 };
    // The total covers the whole struct, header included; fields not set here stay zero from the
    // initialiser.
    request.m_Total = sizeof(request);
    request.m_Cookie = cookie;
    request.m_ConnectType = connectType;
    request.m_Announced = Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, 4321 };
    return FrameBytes(request);
}

Bytes DT2Connect(_dword cookie, _byte connectType, const QLUID& requester)
{
    DT2ConnectReq request = {};
    // The first header value, 1 instead of 0, and the requester's QLUID set this request apart
    // from the one DT1Connect makes.
    request.m_Header = DTHeader{ 1, 1, 1, 0 };
    request.m_Requester = requester;
    request.m_Total = sizeof(request);
    request.m_Cookie = cookie;
    request.m_ConnectType = connectType;
    request.m_Announced = Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, 4321 };
    return FrameBytes(request);
}
