// MasterLobbyStandIn: the 44-byte status report of a game server.
#include "tools/Lobby/MasterLobbyStandIn.h"

#include <cstring>

namespace LobbyStandIn
{

namespace
{

enum : _dword
{
    _SERVER_ID = (1u << 16) | 1,
    _OP_STATUS_REPORT = 11,
    _REPORT_SIZE = 44,
    // Behind the header: the server type, the count of the bytes that
    // follow, five values and the address.
    _SERVER_TYPE_AT = 8,
    _VALUE_BYTES_AT = 12,
    _VALUES_AT = 16,
    _ADDRESS_AT = 36,
};

}

QLClientHelper1::ServerRecord MasterLobbyStandIn::ServerRecordOf()
{
    return UsableServerRecord(StandInServerQLUID(_SERVER_ID), _SERVER_TYPE);
}

bool MasterLobbyStandIn::Read(const Bytes& request, Report* report)
{
    if (OpOf(request) != _OP_STATUS_REPORT || request.size() != _REPORT_SIZE ||
        DwordAt(request, _VALUE_BYTES_AT) != _REPORT_SIZE - _VALUES_AT)
        return false;
    report->mServerType = DwordAt(request, _SERVER_TYPE_AT);
    for (size_t i = 0; i < 5; i++)
        report->mValues[i] = DwordAt(request, _VALUES_AT + 4 * i);
    std::memcpy(&report->mGameServer, request.data() + _ADDRESS_AT, sizeof(report->mGameServer));
    return true;
}

}
