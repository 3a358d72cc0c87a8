// QLFC::IQLLog: the log through which the lobby protocol writes its lines, at
// the levels below. Its user supplies it (the protocol falls back to the
// no-op log of NullQLLog.h); formats have the Windows meaning of the
// conversions (%s a wide text). Every operation is called on the thread that
// runs the protocol; the texts live only for the call.
#pragma once

#include "Common/TessikTypes.h"

namespace QLFC
{

class IQLLog
{
public:
    // The text put in front of every later line (the protocol sets "[NK]").
    virtual void SetPrefix(const _char* prefix) = 0;
    // One line under a numeric tag of the older framings, printf-style.
    virtual void LogTagged(_dword tag, const _char* format, ...) = 0;
    // One line of the level, printf-style.
    virtual void LogWarning(const _char* format, ...) = 0;
    virtual void LogInfo(const _char* format, ...) = 0;
    // A result code with the operation that met it.
    virtual void LogCode(int code, const _char* text) = 0;
    virtual void LogNotice(const _char* format, ...) = 0;
    virtual void LogError(const _char* format, ...) = 0;

protected:
    ~IQLLog() {}
};

}
