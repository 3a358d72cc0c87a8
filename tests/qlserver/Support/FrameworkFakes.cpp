/*
 * Replaces the network layer beneath the client framework: the fakes open no connection and send
 * nothing, but write many of the calls they get as lines of text. What they answer comes from
 * members that a test sets beforehand, such as mInitializeResult, mServers or mRemote. A ping's
 * outcome is in the test's hands too, as FakeProcessor keeps the callback until Answer is called.
 * Both transfer methods of FakeLink copy the message into mSent, where a test can compare it byte
 * for byte. PumpUntil then drives the framework by moving the test clock and calling Update.
 */
#include "tests/qlserver/Support/FrameworkFakes.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Network/Sockets/AddressText.h"
#include "tests/Support/GenerousWait.h"

#include <windows.h>

#include <stdarg.h>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// The size of the process heap block that starts at data; 0 when none does.
size_t HeapBlockAt(const void* data)
{
    // HeapValidate accepts only the start of an allocated block, so a pointer into the middle of
    // one, or to the stack, gives 0. HeapSize is called only after this test, as it needs a valid
    // block.
    if (!::HeapValidate(::GetProcessHeap(), 0, data))
        return 0;
    return ::HeapSize(::GetProcessHeap(), 0, data);
}

size_t CountStarting(const std::vector<std::wstring>& lines, const std::wstring& start)
{
    size_t count = 0;
    // Only the start of a line has to match: "ToServer id=1" also counts a line that begins with
    // "ToServer id=14". An empty start counts every line.
    for (const std::wstring& line : lines)
        count += line.compare(0, start.size(), start) == 0 ? 1 : 0;
    return count;
}

std::wstring AddressOf(const Tessik::Address& address)
{
    return Tessik::AddressText(address).Get();
}

}

// The arguments are not checked against the format, so strings must be passed as plain character
// pointers, not as string objects. The buffer holds 2048 characters, and the result is a copy that
// outlives it.
std::wstring FormatLine(const _char* format, ...)
{
    _char line[2048];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(line, 2048, format, arguments);
    va_end(arguments);
    return line;
}

void EventUI::OnBroadcastMessage(const _char* text)
{
    mEvents.push_back(FormatLine(L"Broadcast %s", text));
}

void EventUI::OnConnectISResult(_dword connected, QLUID server, _dword code, const _char* description,
                                const Tessik::Array<ISEntry>* servers)
{
    // Kept apart because the recorded line does not contain the server.
    mLastServer = server;
    // A missing list reads "null" and an empty one "0", so a test can tell them apart. The
    // temporary number text lives until the whole statement ends, which keeps its pointer valid
    // during formatting.
    mEvents.push_back(FormatLine(L"ConnectIS %u code=%u desc=%s servers=%s", connected, code, description,
                           servers == _null ? L"null" : std::to_wstring(servers->Number()).c_str()));
}

void EventUI::OnISPingResult(IUIProcessor* processor, _dword, const Tessik::Array<ISPingRecord>* pings)
{
    std::wstring line = processor != _null ? L"Pings face" : L"Pings null";
    // The cast makes a negative round trip appear with its sign.
    for (_dword i = 0; i < pings->Number(); i++)
        line += L" " + AddressOf((*pings)[i].m_Address) + L"=" + std::to_wstring((int) (*pings)[i].m_RoundTrip);
    mEvents.push_back(line);
}

void EventUI::OnNewISList(const ISEntry* entries, _dword count)
{
    // The first entry is read only when there is one, so entries may be null when count is 0.
    mEvents.push_back(FormatLine(L"NewISList %u first=%u", count, count != 0 ? entries[0].m_ServerID : 0));
}

void EventUI::OnRecvFSList(_dword context, const Tessik::Array<FSEntry>* servers)
{
    mEvents.push_back(FormatLine(L"FSList %u %u", context, servers->Number()));
}

void EventUI::OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions)
{
    mEvents.push_back(FormatLine(L"Versions %u %u", context, versions->Number()));
}

void EventUI::OnServerListChanged(_dword kind, const ServerRecord* record, _dword serverType, _dword version)
{
    // The id is the whole second field, including the type index in its upper half: ServerID(1, 5)
    // is recorded as 65541.
    mEvents.push_back(FormatLine(L"ServerList %u id=%u type=%u version=%u", kind, record->m_QLUID.m_Field2, serverType,
                           version));
}

void EventUI::OnRecvSysInfo(_dword context, const SysInfoRecord* record)
{
    mEvents.push_back(FormatLine(L"SysInfo %u %u", context, record->m_Values[7]));
}

void EventUI::OnSendPacketError(_dword result, _dword protoType, _dword value)
{
    mEvents.push_back(FormatLine(L"SendPacketError %u %u %u", result, protoType, value));
}

// Completes the ping started by the call number index, counted from 0, with value as its outcome
// and an empty server id. The index must be below the size of mPings. The entry stays in the list,
// so the indexes of later pings do not shift.
void FakeProcessor::Answer(size_t index, _dword value)
{
    const QLUID none = QLUID();
    mPings[index].mCallback(value, mPings[index].mUser, &none);
}

_dword FakeProcessor::Release()
{
    // The flag belongs to the test and outlives this object, which lets the test see the release
    // after the delete below. There is no reference count: the first Release destroys the object,
    // so it must have been created with new.
    if (mReleased != _null)
        *mReleased = true;
    delete this;
    return 0;
}

_bool FakeProcessor::Initialize(QLFC::IQLLog* log, _dword initType, _dword sessionID, _dword maxConnections)
{
    mCalls.push_back(FormatLine(L"Initialize log=%s type=%u session=%u max=%u", log == _null ? L"none" : L"some", initType,
                          sessionID, maxConnections));
    return mInitializeResult;
}

_bool FakeProcessor::RegProtoProcessor(QLFC::QLIP::IProcessor* processor)
{
    mProtoProcessor = processor;
    return _true;
}

_bool FakeProcessor::RegDisconnProcessor(QLFC::QLIP::IProcessor* processor)
{
    mDisconnProcessor = processor;
    return _true;
}

Tessik::Address* FakeProcessor::ResolveAddress(Tessik::Address* result, const _char*, _dword, _dword)
{
    *result = Tessik::Address();
    return result;
}

// Only stores the request; the callback is not called from here, even when mConnectResult reports
// failure. A missing alternate is stored as an empty address.
_bool FakeProcessor::ConnectWithCallback(const Tessik::Address& address, QLFC::QLIP::QLIPConnectCallback callback,
                                         _dword user, _dword connectType, const Tessik::Address* alternate)
{
    mPings.push_back(PingRequest{ address, alternate != _null ? *alternate : Tessik::Address(), callback, user,
                                  connectType });
    return mConnectResult;
}

_bool FakeProcessor::CopyLocalQLUID(QLUID& qluid)
{
    qluid = mLocal;
    return _true;
}

Tessik::Address* FakeProcessor::GetAnnouncedAddress(Tessik::Address* result, _dword)
{
    *result = Tessik::Address();
    return result;
}

Tessik::Address* FakeProcessor::GetAnnouncedAddressOf(Tessik::Address* result, const QLUID&)
{
    *result = Tessik::Address();
    return result;
}

Tessik::Address* FakeProcessor::GetRemoteAddress(Tessik::Address* result, _dword)
{
    *result = Tessik::Address();
    return result;
}

Tessik::Address* FakeProcessor::GetRemoteAddressOf(Tessik::Address* result, const QLUID& qluid)
{
    *result = QLFC::IsSameQLUID(qluid, mRemoteServer) ? mRemote : Tessik::Address();
    return result;
}

Tessik::Address* FakeProcessor::GetLocalAddress(Tessik::Address* result, _dword)
{
    *result = Tessik::Address();
    return result;
}

Tessik::Address* FakeProcessor::GetLocalAddressOf(Tessik::Address* result, const QLUID&)
{
    *result = Tessik::Address();
    return result;
}

int FakeProcessor::GetLatencyOf(const QLUID& qluid)
{
    return QLFC::IsSameQLUID(qluid, mLatencyServer) ? mLatency : 0;
}

FakeLink::~FakeLink()
{
    // Lets a test learn of the destruction through a flag that it owns.
    if (mDestroyed != _null)
        *mDestroyed = true;
}

void FakeLink::Record(const std::wstring& call)
{
    mCalls.push_back(call);
}

void FakeLink::Record(const std::wstring& call, _dword value)
{
    mCalls.push_back(call + L" " + std::to_wstring(value));
}

size_t FakeLink::Count(const std::wstring& start) const
{
    return CountStarting(mCalls, start);
}

_bool FakeLink::Initialize(QLFC::QLIP::IQLIP*)
{
    Record(L"Initialize");
    return mInitializeResult;
}

_bool FakeLink::ReportText(const Tessik::String& text)
{
    mCalls.push_back(FormatLine(L"ReportText %s", text.Text()));
    return _true;
}

_bool FakeLink::SetEventReceiver(IIPC_Client_Event_Receiver* receiver)
{
    mReceiver = receiver;
    return _true;
}

void FakeLink::ProcessPacket(const QLUID* sender, _dword version, const void*, _dword length)
{
    mCalls.push_back(FormatLine(L"ProcessPacket from=%u version=%u length=%u", sender->m_Field2, version, length));
}

_dword FakeLink::ConnectIS(_dword value, _dword mode)
{
    // Includes the address last given to SetISAddress, so the line shows which server the attempt
    // was meant for.
    mCalls.push_back(FormatLine(L"ConnectIS %u %u %s", value, mode, AddressOf(mISAddress).c_str()));
    return 1;
}

void FakeLink::SetISAddress(const Tessik::Address& address)
{
    mISAddress = address;
    Record(L"SetISAddress " + AddressOf(address));
}

void FakeLink::SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    mCalls.push_back(FormatLine(L"SetClientInfo %u %u %u %u %u", appA, appB, subA, subB, language));
}

_bool FakeLink::SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    mCalls.push_back(FormatLine(L"SendClientInfo %u %u %u %u %u", appA, appB, subA, subB, language));
    return _true;
}

void FakeLink::OnDisconnected(const QLUID* server, _dword handle)
{
    mCalls.push_back(FormatLine(L"OnDisconnected %u %u", server->m_Field2, handle));
}

_bool FakeLink::TransferByServerType(_dword serverType, _byte protoType, _byte protoVersion, const void* data,
                                     _dword length, _byte route)
{
    // The length is passed explicitly, so zero bytes inside the message are kept.
    mSent.emplace_back(static_cast<const char*>(data), length);
    // Has to be measured during the call, while the sender's buffer still exists. Both transfer
    // methods add one entry to mSent and one to mSentBlocks, so an index means the same message in
    // both.
    mSentBlocks.push_back(HeapBlockAt(data));
    mCalls.push_back(FormatLine(L"ByType type=%u proto=%u version=%u length=%u route=%u", serverType, protoType,
                          protoVersion, length, route));
    return _true;
}

_bool FakeLink::TransferToServer(const QLUID* target, _byte protoType, _byte protoVersion, const void* data,
                                 _dword length, _byte route)
{
    mSent.emplace_back(static_cast<const char*>(data), length);
    mSentBlocks.push_back(HeapBlockAt(data));
    mCalls.push_back(FormatLine(L"ToServer id=%u proto=%u version=%u length=%u route=%u", target->m_Field2, protoType,
                          protoVersion, length, route));
    return _true;
}

_dword FakeLink::GetServerType(const QLUID* server)
{
    // The server in mISQLUID has type 2 without being in the table. The test for an empty id keeps
    // an unset mISQLUID from matching an empty server.
    if (QLFC::IsSameQLUID(*server, mISQLUID) && !QLFC::IsQLUIDEmpty(mISQLUID))
        return 2;
    for (const ServerRecord& record : mServers)
        if (QLFC::IsSameQLUID(record.m_QLUID, *server))
            return record.m_ServerType;
    return 0;
}

void FakeLink::DownloadISList(Tessik::Array<Tessik::Address>* addresses)
{
    Record(L"DownloadISList");
    // The caller's list is replaced, not extended.
    addresses->RemoveAll();
    for (const Tessik::Address& address : mWebList)
        addresses->Append(address);
}

Tessik::Array<ServerRecord*>* FakeLink::GetServersByType(_dword serverType)
{
    // The returned list is a member that the next call refills, whatever type that call asks for.
    // Its pointers lead into mServers, so they hold only until that table is changed.
    mUsable.RemoveAll();
    for (ServerRecord& record : mServers)
        if (record.m_ServerType == serverType && record.m_Status == IPC_SERVER_USABLE)
            mUsable.Append(&record);
    return &mUsable;
}

ServerRecord* FakeLink::GetLobbyServerByAccountID(_dword id, _dword)
{
    for (ServerRecord& record : mServers)
        if ((record.m_QLUID.m_Field2 & 0xFFFF) == id)
            return &record;
    return _null;
}

ServerRecord* FakeLink::GetServerByType(_dword serverType)
{
    ServerRecord* best = _null;
    for (ServerRecord& record : mServers)
        if (record.m_ServerType == serverType && record.m_Status == IPC_SERVER_USABLE &&
            (best == _null || record.m_Version > best->m_Version))
            best = &record;
    return best;
}

void RecordingClient::OnServerStatusChanged(_dword kind, const ServerRecord* record)
{
    mEvents.push_back(FormatLine(L"Status %u %u", kind, record->m_QLUID.m_Field2));
}

void RecordingClient::OnConnectISResult(_bool ok, const QLUID* server)
{
    mEvents.push_back(FormatLine(L"ConnectIS %d %u", ok, server->m_Field2));
}

void RecordingClient::OnReceive(const QLUID* sender, const void*, _dword length)
{
    mEvents.push_back(FormatLine(L"Receive from=%u length=%u", sender->m_Field2, length));
}

QLUID ServerID(_dword typeIndex, _dword id)
{
    QLUID qluid = QLUID();
    qluid.m_Field1 = 2;
    // The type index fills the upper 16 bits and the id the lower, so ServerID(1, 7) gives 65543.
    // An id above 65535 would run into the type index.
    qluid.m_Field2 = (typeIndex << 16) | id;
    return qluid;
}

Tessik::Address Loopback(_word port)
{
    return Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, port };
}

bool PumpUntil(IClientFramework& framework, const std::function<bool()>& condition)
{
    return TestSupport::WaitFor([&] {
        // The clock moves before Update so that the framework sees the new time in the same step,
        // and the condition is tested last, on the state that Update leaves. Test time therefore
        // depends on the number of tries, not on how long they take.
        Tessik::Clock::AdvanceTestClock(1);
        framework.Update();
        return condition();
    });
}
