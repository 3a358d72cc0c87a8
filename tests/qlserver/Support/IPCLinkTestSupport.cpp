/*
 * Lets a test drive an index-server link from both ends and read back what it did. Messages reach
 * the link either straight from guarded memory, or as wrapped frames from the scripted server that
 * the processor hands to the forwarder. What the link tells its receiver and log is copied into
 * lists of text and data. What it sends is recovered from the frames the server received, the
 * first of which is the connect request.
 */
#include "tests/qlserver/Support/IPCLinkTestSupport.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Threads/Lock.h"

#include <stdarg.h>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

std::string QLUIDText(const QLUID& qluid)
{
    // This field alone names a server in event text, in decimal: type 2 with id 7 is 0x00020007
    // and prints as 131079.
    return std::to_string(qluid.m_Field2);
}

}

void RecordingLinkLog::Log(const _char* format, ...)
{
    _char line[2048];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(line, 2048, format, arguments);
    va_end(arguments);
    mLines.push_back(line);
}

bool RecordingLinkLog::Has(const std::wstring& line) const
{
    for (const std::wstring& kept : mLines)
    {
        if (kept == line)
            return true;
    }
    return false;
}

size_t RecordingLinkLog::Count(const std::wstring& start) const
{
    size_t count = 0;
    // This is a prefix test: a line shorter than start does not match, and an empty start counts
    // every line.
    for (const std::wstring& kept : mLines)
        count += kept.compare(0, start.size(), start) == 0 ? 1 : 0;
    return count;
}

void RecordingLinkReceiver::OnServerListChanged(_dword kind, _dword count, const ServerRecord* records)
{
    mServers.assign(records, records + count);
    Add("1 kind=" + std::to_string(kind) + " count=" + std::to_string(count));
}

void RecordingLinkReceiver::OnSendPacketResult(_dword result, QLUID local, QLUID target, _dword protoType,
                                               _dword value)
{
    // One member holds the QLUID of events 2, 3 and 6, so it shows the target, server or sender of
    // whichever came last.
    mQLUID = target;
    Add("2 result=" + std::to_string(result) + " local=" + QLUIDText(local) + " target=" + QLUIDText(target) +
        " proto=" + std::to_string(protoType) + " value=" + std::to_string(value));
}

void RecordingLinkReceiver::OnConnectISResult(_bool ok, const QLUID* server, _dword code, const _char* description)
{
    mQLUID = *server;
    mText = description;
    Add("3 ok=" + std::to_string(ok) + " server=" + QLUIDText(*server) + " code=" + std::to_string(code));
}

void RecordingLinkReceiver::OnRecvISList(_dword kind, _dword zero, _dword count, const ISEntry* entries)
{
    mISEntries.assign(entries, entries + count);
    Add("4 kind=" + std::to_string(kind) + " zero=" + std::to_string(zero) + " count=" + std::to_string(count));
}

void RecordingLinkReceiver::OnRecvFSList(_dword context, _dword total, const Tessik::Array<FSEntry>* servers)
{
    mFSEntries.clear();
    for (_dword i = 0; i < servers->Number(); i++)
        mFSEntries.push_back((*servers)[i]);
    Add("5 context=" + std::to_string(context) + " total=" + std::to_string(total));
}

void RecordingLinkReceiver::OnRecvServerData(const QLUID* sender, const QLUID* receiver, _dword protoType,
                                             _dword protoVersion, const void* data, _dword length)
{
    mQLUID = *sender;
    // A null pointer and a zero length both leave mData empty; the " null" suffix of the event
    // text tells them apart.
    mData = data != _null ? Bytes(static_cast<const char*>(data), length) : Bytes();
    Add("6 sender=" + QLUIDText(*sender) + " receiver=" + QLUIDText(*receiver) + " proto=" +
        std::to_string(protoType) + " version=" + std::to_string(protoVersion) + (data == _null ? " null" : ""));
}

void RecordingLinkReceiver::OnBroadcastMessage(const _char* text)
{
    mText = text;
    Add("7");
}

void RecordingLinkReceiver::OnRecvSysInfo(_dword context, const SysInfoRecord* record)
{
    Add("8 context=" + std::to_string(context) + " sessions=" + std::to_string(record->m_Values[0]) + " last=" +
        std::to_string(record->m_Values[7]));
}

void RecordingLinkReceiver::OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions)
{
    mVersions.clear();
    for (_dword i = 0; i < versions->Number(); i++)
        mVersions.push_back((*versions)[i]);
    Add("9 context=" + std::to_string(context) + " count=" + std::to_string(versions->Number()));
}

LinkMessage::LinkMessage(_byte operation, _dword context, _byte version)
{
    // These eight bytes are the header that ISEntryBytes and FSEntryBytes cut off again, so this
    // layout and their substr(8) must change together.
    PutByte(operation).PutByte(version).PutWord(0).PutDword(context);
}

LinkMessage& LinkMessage::PutText(const std::wstring& text, bool terminate)
{
    for (wchar_t character : text)
        PutWord((_word) character);
    if (terminate)
        PutWord(0);
    return *this;
}

LinkMessage& LinkMessage::PutBytes(const Bytes& bytes)
{
    mBytes += bytes;
    return *this;
}

ServerRecord MakeServer(_dword type, _dword id, _dword version, _dword status)
{
    ServerRecord record = {};
    record.m_QLUID.m_Field1 = 1;
    // An id above 65535 would run into the type bits.
    record.m_QLUID.m_Field2 = (type << 16) | id;
    record.m_QLUID.m_Field6 = id + 100;
    record.m_QLUID.m_Field7 = id + 200;
    record.m_ServerType = type;
    record.m_Version = version;
    record.m_Status = status;
    return record;
}

Bytes SyncServersMessage(_byte changeType, const std::vector<ServerRecord>& servers)
{
    LinkMessage message(3);
    // The count travels as a word and the records follow as raw structs, the first at byte 11: 8
    // of header, 1 of change type, 2 of count.
    message.PutByte(changeType).PutWord((_word) servers.size());
    for (const ServerRecord& record : servers)
        message.Put(record);
    return message.Get();
}

namespace
{

Bytes AddressBytes(const std::vector<Tessik::Address>& addresses)
{
    Bytes bytes;
    for (const Tessik::Address& address : addresses)
        bytes.append(reinterpret_cast<const char*>(&address), sizeof(address));
    return bytes;
}

}

Bytes ISEntryBytes(_dword value, _dword id, const std::vector<Tessik::Address>& addresses)
{
    LinkMessage entry(0);
    // LinkMessage only serves as a byte writer here: without its header, 4 + 4 + 1 = 9 bytes stand
    // before the addresses. The address count is a single byte, so it can state at most 255.
    Bytes bytes = entry.Put(value).Put(id).PutByte((_byte) addresses.size()).Get().substr(8);
    return bytes + AddressBytes(addresses);
}

Bytes FSEntryBytes(_dword value, const std::vector<Tessik::Address>& addresses)
{
    LinkMessage entry(0);
    Bytes bytes = entry.Put(value).PutByte((_byte) addresses.size()).Get().substr(8);
    return bytes + AddressBytes(addresses);
}

Tessik::Address LoopbackTcp(_word port)
{
    return Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, port };
}

void LinkForwarder::OnDisconnect(const QLUID* qluid, _dword reason)
{
    mLink.OnDisconnected(qluid, reason);
}

_bool LinkForwarder::OnReceive(const QLUID* source, const void* payload, _dword length, _byte, _dword version)
{
    mLink.ProcessPacket(source, version, payload, length);
    return _false;
}

Bytes LinkFrame(const Bytes& message)
{
    return WrapperFrame(IPC_PROTO_TYPE, IPC_PROTO_VERSION, message);
}

// The initialisers rely on the order of declaration in the class: the processor needs its log, and
// the forwarder needs the link it refers to.
IPCLinkTest::IPCLinkTest()
    : mProcessor(NewProcessor(7, mProcessorLog)), mLink(CreateIPCClient()), mForwarder(*mLink)
{
    mLink->Initialize(mProcessor);
    mLink->SetLog(&mLog);
    mLink->SetEventReceiver(&mReceiver);
    mProcessor->RegProtoProcessor(&mForwarder);
    mProcessor->RegDisconnProcessor(&mForwarder);
}

IPCLinkTest::~IPCLinkTest()
{
}

void IPCLinkTest::TearDown()
{
    // The link lets go first, while the processor it was initialised with still exists; the base
    // TearDown releases that processor.
    mLink->Uninitialize();
    QLIPProcessorTest::TearDown();
}

void IPCLinkTest::Receive(const Bytes& message)
{
    const std::vector<_byte> bytes(message.begin(), message.end());
    // The guard has one readable page, so a message may be at most 4096 bytes long.
    const _byte* placed = mGuard.Place(bytes, bytes.size());
    Tessik::ScopedLock lock(*mManager->GetLock());
    mLink->ProcessPacket(&mISQLUID, IPC_PROTO_VERSION, placed, (_dword) bytes.size());
}

void IPCLinkTest::ConnectToServer(_dword mode)
{
    Server().SetQLUID(mISQLUID);
    mLink->SetISAddress(Server().GetAddress());
    {
        // The lock covers the call alone; its scope ends before Pump, which delivers events
        // without holding it.
        Tessik::ScopedLock lock(*mManager->GetLock());
        ASSERT_EQ(1u, mLink->ConnectIS(0, mode));
    }
    // The two frames are the connect request and the link's first message. The match is exact, so
    // this wait suits a server that has received nothing before.
    ASSERT_TRUE(Pump([&] { return Server().Received().size() == 2; }));
}

std::vector<Bytes> IPCLinkTest::SentMessages()
{
    std::vector<Bytes> messages;
    const std::vector<Bytes> frames = Server().Received();
    for (size_t i = 1; i < frames.size(); i++)
    {
        const QLFC::QLIP::QLIPWrapperReq* frame = reinterpret_cast<const QLFC::QLIP::QLIPWrapperReq*>(frames[i].data());
        EXPECT_EQ(IPC_PROTO_TYPE, frame->m_ProcessorType);
        EXPECT_EQ((_dword) IPC_PROTO_VERSION, frame->m_Version);
        messages.push_back(frames[i].substr(sizeof(QLFC::QLIP::QLIPWrapperReq)));
    }
    return messages;
}

Bytes IPCLinkTest::WaitForMessage(size_t count)
{
    EXPECT_TRUE(Pump([&] { return Server().Received().size() >= count + 1; }));
    const std::vector<Bytes> messages = SentMessages();
    // count starts at 1: for 2 the wait needs three frames, connect request included, and
    // messages[1] is returned. If the message never came, the test is already marked failed and
    // the result is empty.
    return messages.size() >= count ? messages[count - 1] : Bytes();
}

void IPCLinkTest::FromServer(const Bytes& message, size_t events)
{
    ASSERT_TRUE(Server().Send(LinkFrame(message)));
    // events is the total since the fixture was made, not the number this message adds: with two
    // events already kept, waiting for one more takes 3.
    ASSERT_TRUE(Pump([&] { return mReceiver.mEvents.size() >= events; }));
}
