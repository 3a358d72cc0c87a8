// MLPClient: the game server's status report.
#include "qlserver/clienthelper/MLP/MLPClient.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Sockets/AddressText.h"

#include "qlserver/clienthelper/Service/ServiceWire.h"

#include <stddef.h>

namespace QLClientHelper1
{

namespace
{

// Builds one fixed 44-byte status report and sends it through the base client's SendPacket. The
// packed struct is the message itself, so a field's place in it is its place on the wire.
enum
{
    MLP_OP_REPORT_GAME_SERVER_STATUS = 11,
    MLP_VERSION_ONE = 1,
};

#pragma pack(push, 1)

// The values' byte count counts from m_Values to the end.
struct MLPStatusReport
{
    ServiceHeader m_Header;
    _dword m_ServerType;
    _dword m_ValueBytes;
    _dword m_Values[5];
    Tessik::Address m_GameServer;
};

#pragma pack(pop)

static_assert(sizeof(Tessik::Address) == 8, "Address layout");
// The struct is sent as raw bytes, so these offsets must hold: five values at 16 to 35, then the
// address at 36 to 43.
static_assert(sizeof(MLPStatusReport) == 44 && offsetof(MLPStatusReport, m_Values) == 16 &&
                  offsetof(MLPStatusReport, m_GameServer) == 36,
              "MLPStatusReport layout");

}

_dword MLPClient::ReportGameServerStatus(_dword value1, _dword value2, _dword value3, _dword value4, _dword value5,
                                         const Tessik::Address* gameServer)
{
    MLPStatusReport report = MLPStatusReport();
    FillHeader(report.m_Header, MLP_OP_REPORT_GAME_SERVER_STATUS, MLP_VERSION_ONE, 0);
    report.m_ServerType = _GAME_SERVER_TYPE;
    // 44 - 16 = 28: the 20 bytes of the values plus the 8 of the address that follows them.
    report.m_ValueBytes = sizeof(MLPStatusReport) - offsetof(MLPStatusReport, m_Values);
    const _dword values[] = { value1, value2, value3, value4, value5 };
    Tessik::Memory::MemCpy(report.m_Values, values, sizeof(values));
    if (gameServer != _null)
        report.m_GameServer = *gameServer;
    // The log arguments read the report's own address rather than the parameter, which may be
    // null.
    SendPacket(&report, sizeof(report), L"ReportGameServerStatus, IPAddr: %s://%s",
               Tessik::AddressText::SchemeOf(report.m_GameServer), Tessik::AddressText(report.m_GameServer).Get());
    return 1;
}

}
