// QLFC::QLUID: the 19-byte address of a lobby party (every lobby server and
// every client has one), packed as it travels in the lobby frames. All 19
// bytes zero means unset. QLUIDs compare byte for byte.
#pragma once

#include "Common/TessikTypes.h"

#include <stddef.h>

namespace QLFC
{

#pragma pack(push, 1)
struct QLUID
{
    _byte m_Field1;
    _dword m_Field2;  // for a server: its type shifted left 16 bits, OR its id
    _word m_Field3;
    _word m_Field4;
    _word m_Field5;
    _dword m_Field6;
    _dword m_Field7;
};
#pragma pack(pop)

static_assert(sizeof(QLUID) == 19, "a QLUID is 19 packed bytes");
static_assert(offsetof(QLUID, m_Field2) == 1 && offsetof(QLUID, m_Field3) == 5 && offsetof(QLUID, m_Field4) == 7 &&
                  offsetof(QLUID, m_Field5) == 9 && offsetof(QLUID, m_Field6) == 11 && offsetof(QLUID, m_Field7) == 15,
              "QLUID field offsets");

enum
{
    // Characters of a buffer that holds either text form of any QLUID.
    QLUID_TEXT_SIZE = 64,
};

// 1 when all 19 bytes are zero (the QLUID is unset), else 0.
_bool IsQLUIDEmpty(const QLUID& id);
// 1 when the two QLUIDs are equal byte for byte, else 0.
_bool IsSameQLUID(const QLUID& a, const QLUID& b);

// The long text form "%u-%u-%u-%u-%u-%u-%u" (all seven fields in order) into
// text; returns text.
const _char* FormatQLUID(const QLUID& id, _char (&text)[QLUID_TEXT_SIZE]);
// The short text form "%u-%u-%u-%u" (the first four fields), as the lobby
// protocol's log lines show a QLUID, into text; returns text.
const _char* FormatQLUIDShort(const QLUID& id, _char (&text)[QLUID_TEXT_SIZE]);

}
