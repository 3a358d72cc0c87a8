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
    // A module of its own may hand the protocol its log, so the slots keep
    // their places: the protocol calls slots 4, 8, 10, 20, 21, 22 and 24; the
    // others are there for such logs and do nothing here.
    virtual _dword Reserved0() { return 0; }
    virtual _dword Reserved1() { return 0; }
    virtual _dword Reserved2() { return 0; }
    virtual _dword Reserved3() { return 0; }
    // The text put in front of every later line (the protocol sets "[NK]").
    virtual void SetPrefix(const _char* prefix) = 0;
    virtual _dword Reserved5() { return 0; }
    virtual _dword Reserved6() { return 0; }
    virtual _dword Reserved7() { return 0; }
    // One line under a numeric tag of the older framings, printf-style.
    virtual void LogTagged(_dword tag, const _char* format, ...) = 0;
    virtual _dword Reserved9() { return 0; }
    // One line of the level, printf-style.
    virtual void LogWarning(const _char* format, ...) = 0;
    virtual _dword Reserved11() { return 0; }
    virtual _dword Reserved12() { return 0; }
    virtual _dword Reserved13() { return 0; }
    virtual _dword Reserved14() { return 0; }
    virtual _dword Reserved15() { return 0; }
    virtual _dword Reserved16() { return 0; }
    virtual _dword Reserved17() { return 0; }
    virtual _dword Reserved18() { return 0; }
    virtual _dword Reserved19() { return 0; }
    virtual void LogInfo(const _char* format, ...) = 0;
    // A result code with the operation that met it.
    virtual void LogCode(int code, const _char* text) = 0;
    virtual void LogNotice(const _char* format, ...) = 0;
    virtual _dword Reserved23() { return 0; }
    virtual void LogError(const _char* format, ...) = 0;
    virtual _dword Reserved25() { return 0; }
    virtual _dword Reserved26() { return 0; }
    virtual _dword Reserved27() { return 0; }
    virtual _dword Reserved28() { return 0; }
    virtual _dword Reserved29() { return 0; }
    virtual _dword Reserved30() { return 0; }
    virtual _dword Reserved31() { return 0; }

protected:
    ~IQLLog() {}
};

}
