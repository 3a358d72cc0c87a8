// The game-data and directory services' messages as they travel: packed,
// little-endian, each behind the 8-byte header of the lobby services. A
// game-data message carries the game's payload behind its fixed part; the
// directory's data request carries a whole game-data request.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    VKDP_OP_REQUEST = 1,
    VKDP_OP_RESPONSE = 2,
    VKDP_VERSION_ONE = 1,
    DSP_OP_GET_VKDS = 1,
    DSP_OP_GET_VKDS_ANSWER = 2,
    DSP_OP_GET_GLS = 8,
    DSP_OP_GET_GLS_ANSWER = 9,
    DSP_OP_DATA = 12,
    DSP_VERSION_ONE = 1,
};

#pragma pack(push, 1)

// Request and answer alike; followed by m_Length payload bytes.
struct GameDataHead
{
    ServiceHeader m_Header;
    _dword m_Values[4];
    _dword m_Length;
};

struct DSPValueRequest
{
    ServiceHeader m_Header;
    _dword m_Value;
};

// Both directory answers: the service's result and the server it names.
struct DSPServerAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    QLFC::QLUID m_Server;
};

// Followed by the payload: a byte array of m_Count bytes m_Offset bytes
// behind the array's own header.
struct DSPDataRequestHead
{
    ServiceHeader m_Header;
    _dword m_Value;
    _dword m_Count;
    _dword m_Offset;
};

#pragma pack(pop)

static_assert(sizeof(GameDataHead) == 28 && offsetof(GameDataHead, m_Length) == 24, "GameDataHead layout");
static_assert(sizeof(DSPValueRequest) == 12, "DSPValueRequest layout");
static_assert(sizeof(QLFC::QLUID) == 19 && sizeof(DSPServerAnswer) == 31, "DSPServerAnswer layout");
static_assert(sizeof(DSPDataRequestHead) == 20, "DSPDataRequestHead layout");

}
