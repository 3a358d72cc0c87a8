// The lengths that the buddy service's messages must have, computed from the
// message itself in 64 bits and never read past its end.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

// What a received buddy message is: its handler's and its own name as the
// length line names them, and the length it must have. A message whose
// arrays do not fit into its bytes gets _INVALID_LENGTH, which no message
// has.
struct BuddyLength
{
    static constexpr _qword _INVALID_LENGTH = ~(_qword) 0;

    const _char* m_Handler;
    const _char* m_Packet;
    _qword m_Expected;
};

// The expected length of the message of data[0] (length >= 1); 0 in
// m_Handler for an op that the buddy service does not send.
BuddyLength BuddyMessageLength(const _byte* data, _dword length);

}
