// What a received service message is, as the receive dispatch of a client
// measures it: its handler's and its own name as the length line names them,
// and the length it must have, computed from the message in 64 bits. A
// message whose counts or arrays do not fit into its bytes gets
// _INVALID_LENGTH, which no message has.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

struct MessageLength
{
    static constexpr _qword _INVALID_LENGTH = ~(_qword) 0;

    const _char* m_Handler;
    const _char* m_Packet;
    _qword m_Expected;
};

}
