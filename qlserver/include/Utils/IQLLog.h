// QLFC::IQLLog: the log through which the lobby protocol writes its lines.
// Its user supplies it; formats have the Windows meaning of the conversions
// (%s a wide text).
#pragma once

#include "Common/TessikTypes.h"

namespace QLFC
{

class IQLLog
{
public:
    // Writes one error line, printf-style. Called on the thread that runs the
    // protocol; the texts live only for the call.
    virtual void LogError(const _char* format, ...) = 0;

protected:
    ~IQLLog() {}
};

}
