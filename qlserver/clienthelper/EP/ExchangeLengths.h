// The lengths that the item exchange's answers must have, computed from the
// message itself in 64 bits and never read past its end.
#pragma once

#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/Service/MessageLength.h"

namespace QLClientHelper1
{

// The expected length of the answer of data[0] (length >= 1); 0 in
// m_Handler for an op that the exchange does not send.
MessageLength ExchangeMessageLength(const _byte* data, _dword length);

}
