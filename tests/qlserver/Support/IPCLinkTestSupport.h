// Test support of the index-server link tests: a log and an event receiver
// that keep what they are told, index-server messages as the index server
// sends them, and a fixture that wires a link to a processor the way the
// framework does (packets of the index-server protocol and lost QLUIDs go to
// the link).
#pragma once

#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Utils/LogBase.h"
#include "qlserver/clienthelper/IS/IIPC_Client.h"

#include <memory>
#include <string>
#include <vector>

// Keeps every line written through Log, formatted.
class RecordingLinkLog : public QLFC::Utils::LogBase
{
public:
    void Log(const _char* format, ...) override;

    // 1 when a line equals line; the lines that begin with start.
    bool Has(const std::wstring& line) const;
    size_t Count(const std::wstring& start) const;

    std::vector<std::wstring> mLines;
};

// Keeps every event, as text ("3 ok=1 code=103100 ...") and with its data.
class RecordingLinkReceiver : public QLClientHelper1::IIPC_Client_Event_Receiver
{
public:
    void OnServerListChanged(_dword kind, _dword count, const QLClientHelper1::ServerRecord* records) override;
    void OnSendPacketResult(_dword result, QLFC::QLUID local, QLFC::QLUID target, _dword protoType,
                            _dword value) override;
    void OnConnectISResult(_bool ok, const QLFC::QLUID* server, _dword code, const _char* description) override;
    void OnRecvISList(_dword kind, _dword zero, _dword count, const QLClientHelper1::ISEntry* entries) override;
    void OnRecvFSList(_dword context, _dword total, const Tessik::Array<QLClientHelper1::FSEntry>* servers) override;
    void OnRecvServerData(const QLFC::QLUID* sender, const QLFC::QLUID* receiver, _dword protoType,
                          _dword protoVersion, const void* data, _dword length) override;
    void OnBroadcastMessage(const _char* text) override;
    void OnRecvSysInfo(_dword context, const QLClientHelper1::SysInfoRecord* record) override;
    void OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions) override;

    // Events as text, in order; a data event whose data pointer is null
    // ends in " null".
    std::vector<std::string> mEvents;
    // What the list and data events carried.
    std::vector<QLClientHelper1::ServerRecord> mServers;
    std::vector<QLClientHelper1::ISEntry> mISEntries;
    std::vector<QLClientHelper1::FSEntry> mFSEntries;
    std::vector<_dword> mVersions;
    Bytes mData;
    QLFC::QLUID mQLUID = {};
    std::wstring mText;

private:
    void Add(const std::string& event) { mEvents.push_back(event); }
};

// Builds an index-server message field by field.
class LinkMessage
{
public:
    explicit LinkMessage(_byte operation, _dword context = 0, _byte version = 1);

    template <typename T>
    LinkMessage& Put(const T& value)
    {
        mBytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
        return *this;
    }
    LinkMessage& PutByte(_byte value) { return Put(value); }
    LinkMessage& PutWord(_word value) { return Put(value); }
    LinkMessage& PutDword(_dword value) { return Put(value); }
    // UTF-16 characters of text, with the terminator when terminate is set.
    LinkMessage& PutText(const std::wstring& text, bool terminate = true);
    LinkMessage& PutBytes(const Bytes& bytes);

    const Bytes& Get() const { return mBytes; }

private:
    Bytes mBytes;
};

// Records and entries as the index server sends them.
QLClientHelper1::ServerRecord MakeServer(_dword type, _dword id, _dword version, _dword status);
Bytes SyncServersMessage(_byte changeType, const std::vector<QLClientHelper1::ServerRecord>& servers);
// An IS entry (value, id, addresses) or an FS entry (value, addresses) in
// wire form.
Bytes ISEntryBytes(_dword value, _dword id, const std::vector<Tessik::Address>& addresses);
Bytes FSEntryBytes(_dword value, const std::vector<Tessik::Address>& addresses);
Tessik::Address LoopbackTcp(_word port);

// Forwards the index-server protocol's packets and lost QLUIDs to the link,
// as the framework does.
class LinkForwarder : public QLFC::QLIP::IProcessor
{
public:
    explicit LinkForwarder(QLClientHelper1::IIPC_Client& link) : mLink(link) {}
    void OnConnectResult(const QLFC::QLUID*, const QLFC::QLIP::ConnectResult*) override {}
    _bool OnReceiveByHandle(_dword, const void*, _dword, _byte, _dword) override { return _false; }
    _bool OnReceive(const QLFC::QLUID* source, const void* payload, _dword length, _byte type,
                    _dword version) override;
    void OnConnectionDeleted(_dword) override {}
    void OnDisconnect(const QLFC::QLUID* qluid, _dword reason) override;
    _byte GetProcessorType() override { return QLClientHelper1::IPC_PROTO_TYPE; }

private:
    QLClientHelper1::IIPC_Client& mLink;
};

class IPCLinkTest : public QLIPProcessorTest
{
protected:
    IPCLinkTest();
    ~IPCLinkTest() override;
    void TearDown() override;

    // Hands message to the link's ProcessPacket from memory that ends where
    // the message ends, so that reading past it faults.
    void Receive(const Bytes& message);
    // Connects the link to the scripted server (whose QLUID is mISQLUID) in
    // mode and waits until the server has the link's first message.
    void ConnectToServer(_dword mode = QLClientHelper1::IPC_CONNECT_LOGIN);
    // Index-server messages the server received after the connect request,
    // without their lobby frame.
    std::vector<Bytes> SentMessages();
    // Waits until the server received count messages; the last of them.
    Bytes WaitForMessage(size_t count);
    // Sends message from the server and waits until the receiver has events events.
    void FromServer(const Bytes& message, size_t events);

    RecordingLog mProcessorLog;
    QLFC::QLIP::IQLIP* mProcessor;
    std::unique_ptr<QLClientHelper1::IIPC_Client> mLink;
    LinkForwarder mForwarder;
    RecordingLinkLog mLog;
    RecordingLinkReceiver mReceiver;
    QLFC::QLUID mISQLUID = ServerQLUID(2, 7);
    GuardedBuffer mGuard;
};

// A wrapped index-server message as the scripted server sends it.
Bytes LinkFrame(const Bytes& message);
