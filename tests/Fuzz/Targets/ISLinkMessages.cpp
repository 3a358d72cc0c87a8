// The index-server link's messages as the framework hands them to the link:
// login answers, server tables, index- and file-server lists, commands,
// broadcasts, statistics, relayed server data (plain or compressed) and the
// accepted versions. The link is logged in by the first corpus input.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Fuzz/Lobby/CountingLogs.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/IS/IIPC_Client.h"
#include "qlserver/clienthelper/IS/IPCRecords.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

#include <zlib.h>

using namespace QLClientHelper1;
using Fuzz::ByteWriter;

namespace
{

// Takes every callback of the link and does nothing with it, so a run exercises only the link's
// own reading of the message.
class SilentReceiver : public IIPC_Client_Event_Receiver
{
public:
    void OnServerListChanged(_dword, _dword, const ServerRecord*) override {}
    void OnSendPacketResult(_dword, QLFC::QLUID, QLFC::QLUID, _dword, _dword) override {}
    void OnConnectISResult(_bool, const QLFC::QLUID*, _dword, const _char*) override {}
    void OnRecvISList(_dword, _dword, _dword, const ISEntry*) override {}
    void OnRecvFSList(_dword, _dword, const Tessik::Array<FSEntry>*) override {}
    void OnRecvServerData(const QLFC::QLUID*, const QLFC::QLUID*, _dword, _dword, const void*, _dword) override {}
    void OnBroadcastMessage(const _char*) override {}
    void OnRecvSysInfo(_dword, const SysInfoRecord*) override {}
    void OnRecvAvailableVersion(_dword, const Tessik::Array<_dword>*) override {}
};

// A compressed block whose data do not inflate: the link asserts, then
// drops the message.
const wchar_t* const sExpectedAssertions[] = { L"ret", _null };

// SetUp makes these once and they serve every input, so what one message changes in the link is
// still there for the next. A result can therefore depend on the inputs that ran before it.
Tessik::INetworkManager* sManager = _null;
QLFC::QLIP::IQLIP* sProcessor = _null;
IIPC_Client* sLink = _null;
Fuzz::CountingQLLog sProcessorLog;
Fuzz::CountingLog sLog;
SilentReceiver sReceiver;
QLFC::QLUID sServer = {};

// The order matters: the processor must exist before the link is initialized with it, and the link
// gets its log and receiver before the first packet arrives.
void SetUp()
{
    sManager = Tessik::CreateNetworkManager();
    sProcessor = QLFC::QLIP::CreateQLIPProcessor(3);
    sProcessor->Initialize(&sProcessorLog, 3, 7, 16);
    // 7 is the session number handed to Initialize just above; the two have to agree.
    sManager->SetSessionDeferred(7, 1);
    sLink = CreateIPCClient();
    sLink->Initialize(sProcessor);
    sLink->SetLog(&sLog);
    sLink->SetEventReceiver(&sReceiver);
    sServer.m_Field1 = 1;
    // The type goes in the high word and the id in the low one: type 2 and id 7 give 0x20007.
    sServer.m_Field2 = (2 << 16) | 7;
}

std::string Run(const _byte* data, _dword length)
{
    // The length is passed on as a word. A bare cast would wrap, turning 0x10000 bytes into 0, so
    // longer inputs are cut to their first 0xFFFF bytes instead.
    const _word passed = length > 0xFFFF ? 0xFFFF : (_word) length;
    {
        // The block ends the lock's scope, so the manager is locked during the call but no longer
        // while the label is built.
        Tessik::ScopedLock lock(*sManager->GetLock());
        sLink->ProcessPacket(&sServer, 1, data, passed);
    }
    // 8 bytes is the size of the header that Message writes. Shorter inputs still go to the link
    // and differ only in their label; operations from 24 on share one.
    return length >= 8 ? "operation " + std::to_string(data[0] < 24 ? data[0] : 24) : "short";
}

// Writes the 8-byte header, 1 + 1 + 2 + 4 bytes, and returns the writer so that the body can be
// appended.
ByteWriter Message(_byte operation, _dword context = 0)
{
    return ByteWriter().Byte(operation).Byte(1).Word(0).Dword(context);
}

Fuzz::Bytes Address(_word port)
{
    return ByteWriter().Put(Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, port }).Get();
}

ServerRecord Server(_dword type, _dword id)
{
    ServerRecord record = {};
    record.m_QLUID.m_Field1 = 1;
    record.m_QLUID.m_Field2 = (type << 16) | id;
    record.m_ServerType = type;
    record.m_Status = 1;
    return record;
}

Fuzz::Bytes Compressed(const Fuzz::Bytes& data)
{
    // compressBound gives the worst-case size, so the output fits. compress then sets size to the
    // bytes really written, and the string is cut to that.
    uLongf size = compressBound((uLong) data.size());
    Fuzz::Bytes packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(data.data()), (uLong) data.size());
    packed.resize(size);
    // The unpacked size goes ahead of the packed bytes.
    return ByteWriter().Dword((_dword) data.size()).Raw(packed).Get();
}

// The corpus uses flag 0 for plain data and 5 for compressed data. The length written here counts
// all that follows it: 3 for "abc", and for compressed data the packed bytes plus the 4 of their
// size.
Fuzz::Bytes ServerData(_byte flag, const Fuzz::Bytes& data)
{
    return Message(16).Put(Server(6, 1).m_QLUID).Byte(6).Dword(0x10203).Byte(flag).Dword((_dword) data.size())
        .Raw(data).Get();
}

// The messages of the link's receive tests, and a fault found here before:
// compressed data claiming 2 GiB unpacked was allocated as it stood.
void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    corpus.push_back(Message(2).Dword(103100).Zeros(6).Text(L"welcome").Get());
    corpus.push_back(Message(3).Byte(1).Word(2).Put(Server(4, 1)).Put(Server(6, 2)).Get());
    corpus.push_back(Message(5).Dword(103105).Put(Server(4, 3).m_QLUID).Byte(4).Dword(77).Get());
    corpus.push_back(Message(6).Byte(1).Dword(42).Get());
    // The byte before the addresses is their number: the first entry has two, the second none.
    const Fuzz::Bytes isEntries = ByteWriter().Dword(1).Dword(1).Byte(2).Raw(Address(7000)).Raw(Address(7001))
                                      .Dword(2).Dword(2).Byte(0).Get();
    corpus.push_back(Message(8, 2).Byte(0).Word(2).Word(2).Raw(isEntries).Get());
    const Fuzz::Bytes fsEntries = ByteWriter().Dword(0).Byte(1).Raw(Address(100)).Dword(1).Byte(0).Get();
    corpus.push_back(Message(10, 33).Byte(0).Word(2).Word(2).Raw(fsEntries).Get());
    corpus.push_back(Message(11).Dword(0).Text(L"hello").Get());
    corpus.push_back(Message(13, 9).Dword(1).Dword(2).Dword(3).Dword(4).Dword(5).Dword(6).Dword(7).Dword(8).Get());
    corpus.push_back(ServerData(0, "abc"));
    corpus.push_back(ServerData(5, Compressed("hello hello hello hello")));
    // Empty data still packs to a few bytes, so this claims an unpacked size of 0 with a stream
    // behind it.
    corpus.push_back(ServerData(5, Compressed("")));
    corpus.push_back(Message(23, 5).Dword(2).Dword(8).Dword(1002).Dword(1003).Get());
    corpus.push_back(ServerData(5, ByteWriter().Dword(0x7FFFFFFF).Dword(0xDEADBEEF).Get()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "is_link", SetUp, Corpus, Run, sExpectedAssertions };
    return sTarget;
}
