// The lengths that the buddy service's messages must have, computed from the
// message itself in 64 bits and never read past its end.
#pragma once

#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/Service/MessageLength.h"

namespace QLClientHelper1
{

// The expected length of the message of data[0] (length >= 1); 0 in
// m_Handler for an op that the buddy service does not send.
MessageLength BuddyMessageLength(const _byte* data, _dword length);

}
