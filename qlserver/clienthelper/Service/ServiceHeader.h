// The header in front of every lobby service message, requests and answers
// of every protocol alike, the index server's included: {operation, message
// version, 0, context}, packed and little-endian. A request carries the
// caller's context, or the request serial of a timed request; its answer
// carries the same value back. The message's length travels beside it in
// the lobby frame.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

#pragma pack(push, 1)

struct ServiceHeader
{
    _byte m_Operation;
    _byte m_Version;
    _word m_Zero;
    _dword m_Context;
};

#pragma pack(pop)

static_assert(sizeof(ServiceHeader) == 8, "ServiceHeader layout");

}
