// Tessik::ConnectionCode: the 16-bit code that ties every packet of a
// connection to it. Drawn from the system's cryptographic random source, so a
// third party cannot guess it, and never 0.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ConnectionCode
{
public:
    enum
    {
        _MAX_DRAWS = 16,  // random draws before the source counts as failing
    };

    // A new non-zero code in code; 0 (code unchanged) when the random source
    // is not available. Thread-safe.
    static _bool Draw(_dword& code);
};

}
