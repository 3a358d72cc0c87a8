// The lobby's frames as the messaging processor receives them on a
// connection: QLIP connect requests and answers, wrappers, proxied wrappers
// and proxy announcements, and the older framings DT1 and DT2. The processor
// listens, and its connection 1 was recorded by a DT1 connect request, so
// that wrappers reach a protocol processor.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Fuzz/Lobby/CountingLogs.h"

#include "Protocol/QLIPFrames.h"
#include "Protocol/QLIPOlderFrames.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Utils/PacketBuffer.h"
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include <string.h>

using namespace QLFC;
using namespace QLFC::QLIP;

namespace
{

// Initialize, SetSessionDeferred and Receive all have to name the same session.
const _dword _SESSION = 7;
const _dword _CONNECTION = 1;
// The type SilentProcessor reports, and the one the corpus's wrappers carry so that their payload
// finds it.
const _byte _PROTOCOL = 2;

// Stands in for the protocol above the lobby: it reports each payload as handled and ignores the
// rest.
class SilentProcessor : public IProcessor
{
public:
    void OnConnectResult(const QLUID*, const ConnectResult*) override {}
    _bool OnReceiveByHandle(_dword, const void*, _dword, _byte, _dword) override { return _true; }
    _bool OnReceive(const QLUID*, const void*, _dword, _byte, _dword) override { return _true; }
    void OnConnectionDeleted(_dword) override {}
    void OnDisconnect(const QLUID*, _dword) override {}
    _byte GetProcessorType() override { return _PROTOCOL; }
};

Tessik::INetworkManager* sManager = _null;
QLIPProcessor* sProcessor = _null;
Fuzz::CountingQLLog sLog;
SilentProcessor sReceiver;

// Packs the type into the high word and the id into the low one, so type 4 and id 1 give 0x40001.
QLUID ServerQLUID(_dword type, _dword id)
{
    QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = (type << 16) | id;
    return qluid;
}

// Copies the frame's memory as it stands, so Frame must be a plain record whose layout is that of
// the wire.
template <typename Frame>
Fuzz::Bytes FrameBytes(const Frame& frame)
{
    return Fuzz::Bytes(reinterpret_cast<const char*>(&frame), sizeof(frame));
}

// The length is the result of the Build call made in the argument list. As buffer is a reference
// and GetData runs only in here, the frame is already built when it is read. The bytes are copied,
// so one buffer can serve frame after frame.
Fuzz::Bytes BufferBytes(const Utils::PacketBuffer& buffer, _dword length)
{
    return Fuzz::Bytes(reinterpret_cast<const char*>(buffer.GetData()), length);
}

// Used twice: SetUp sends it to record connection 1, and Corpus adds it as an input.
Fuzz::Bytes DT1ConnectRequest()
{
    DT1ConnectReq request;
    // Clears the fields that are not set below, and any padding, so the frame has the same bytes
    // each time.
    memset(&request, 0, sizeof(request));
    request.m_Header.m_Class = QLIP_CLASS_DT1;
    request.m_Header.m_Kind = 1;
    request.m_Header.m_One = 1;
    request.m_Total = sizeof(request);
    request.m_Cookie = 0x1234;
    request.m_ConnectType = QLIP_CONNECT_WITHOUT_QLUID;
    request.m_Announced = Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, 7000 };
    return FrameBytes(request);
}

// Unlike the DT1 request, this one names its requester in the frame and connects with a QLUID.
Fuzz::Bytes DT2ConnectRequest()
{
    DT2ConnectReq request;
    memset(&request, 0, sizeof(request));
    request.m_Header.m_Class = QLIP_CLASS_DT2;
    request.m_Header.m_Kind = 1;
    request.m_Header.m_One = 1;
    request.m_Requester = ServerQLUID(9, 3);
    request.m_Total = sizeof(request);
    request.m_Cookie = 0x4321;
    request.m_ConnectType = QLIP_CONNECT_WITH_QLUID;
    request.m_Announced = Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, 7001 };
    return FrameBytes(request);
}

// The one way in for SetUp's connect request and for every input, so both arrive on the same
// session and connection with the manager locked.
void Receive(const _byte* data, _dword length)
{
    Tessik::ScopedLock lock(*sManager->GetLock());
    sProcessor->ImpReceivePacket(_SESSION, _CONNECTION, data, length);
}

void SetUp()
{
    sManager = Tessik::CreateNetworkManager();
    // The factory's result is cast down because Receive calls ImpReceivePacket on the concrete
    // class.
    sProcessor = static_cast<QLIPProcessor*>(CreateQLIPProcessor(3));
    sProcessor->Initialize(&sLog, 3, _SESSION, 16);
    sManager->SetSessionDeferred(_SESSION, 1);
    // The corpus uses this QLUID again, to address a proxied wrapper to this very processor.
    sProcessor->ConfigLocalQLUID(ServerQLUID(2, 7));
    sProcessor->RegProtoProcessor(&sReceiver);
    // Port 0 lets the system choose a free port, so several runs at once do not compete for one.
    sProcessor->Listen(Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, 0 });
    // This comes last, when the processor is listening and its receiver is registered.
    const Fuzz::Bytes connect = DT1ConnectRequest();
    Receive(reinterpret_cast<const _byte*>(connect.data()), (_dword) connect.size());
}

std::string Run(const _byte* data, _dword length)
{
    Receive(data, length);
    // The header is read a second time just for the label; the processor has had the bytes
    // already, whatever their header says.
    const QLIPHeader* header = ReadQLIPHeader(data, length);
    if (header == _null)
        return "no header";
    if (header->m_Class > QLIP_CLASS_QLIP)
        return "unknown class";
    // Indexed by the class, so the names must stay in the order of the classes' numbers. The check
    // above turns away any class past the last name.
    static const char* const sClasses[] = { "DT1", "DT2", "QLIP" };
    return std::string(sClasses[header->m_Class]) + " kind " + std::to_string(header->m_Kind < 8 ? header->m_Kind : 8);
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    const Fuzz::Bytes payload = Fuzz::ByteWriter().Byte(1).Dword(7).Text(L"payload").Get();
    Utils::PacketBuffer buffer;
    corpus.push_back(BufferBytes(buffer, BuildWrapperReq(buffer, _PROTOCOL, 1, payload.data(), (_dword) payload.size())));
    corpus.push_back(BufferBytes(buffer, BuildProxyWrapperReq(buffer, _PROTOCOL, 1, ServerQLUID(4, 1), ServerQLUID(2, 7),
                                                              payload.data(), (_dword) payload.size())));
    // The same frame with 5/5 in place of the local 2/7, so the corpus has a proxied wrapper for
    // this processor and one for another server.
    corpus.push_back(BufferBytes(buffer, BuildProxyWrapperReq(buffer, _PROTOCOL, 1, ServerQLUID(4, 1), ServerQLUID(5, 5),
                                                              payload.data(), (_dword) payload.size())));
    const QLUID servers[] = { ServerQLUID(4, 1), ServerQLUID(6, 2) };
    corpus.push_back(BufferBytes(buffer, BuildSyncProxyReq(buffer, 1, servers, 2)));
    // A fault found before: a proxy announcement whose servers would start
    // inside the array's own header.
    Fuzz::Bytes early = corpus.back();
    // Only this byte differs from the announcement before it.
    early[12] = 4;
    corpus.push_back(early);
    corpus.push_back(FrameBytes(MakeConnectReq(0x55, QLIP_CONNECT_WITH_QLUID, ServerQLUID(8, 1), 0x7F000001, 7002)));
    corpus.push_back(FrameBytes(MakeConnectRes(0x55, 0, ServerQLUID(2, 1), 0x7F000001, 7003)));
    corpus.push_back(DT1ConnectRequest());
    corpus.push_back(DT2ConnectRequest());
    corpus.push_back(BufferBytes(buffer, BuildDT1WrapperReq(buffer, 1, _CONNECTION, _PROTOCOL, 1, payload.data(),
                                                            (_dword) payload.size())));
    // Carries 9/3, the requester of the DT2 connect request above.
    corpus.push_back(BufferBytes(buffer, BuildDT2WrapperReq(buffer, ServerQLUID(9, 3), _PROTOCOL, 1, payload.data(),
                                                            (_dword) payload.size())));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "lobby_frames", SetUp, Corpus, Run, _null };
    return sTarget;
}
