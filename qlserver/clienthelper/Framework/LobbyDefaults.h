// The lobby client's default index server: the one that it tries when its
// user names none, a literal address (so that no name server is asked) on
// two ports.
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

}
