// The lobby client's settings: the index server that it tries when its user
// names none (a literal address, so that no name server is asked, on two
// ports), and the key of the regional password form, which must equal the
// key of that region's account servers.
#pragma once

#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

const _char* const _DEFAULT_IS_HOST = L"127.0.0.1";

enum
{
    _DEFAULT_IS_FIRST_PORT = 7788,
    _DEFAULT_IS_SECOND_PORT = 7789,
};

const _byte _REGIONAL_PASSWORD_KEY[4] = { 0x5A, 0xC3, 0x96, 0x3C };

}
