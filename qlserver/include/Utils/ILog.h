// QLFC::Utils::ILog: the log that the user of the lobby client framework hands
// to it (SetLog); the framework, its index-server link and its service
// clients write their lines through Log. Formats have the Windows meaning of
// the conversions (%s a wide text). The user keeps the log alive while the
// framework holds it. Called by slot: the order below is a binary contract
// (the game library may hand in a log of its own).
#pragma once

#include "Common/TessikTypes.h"

namespace QLFC
{
namespace Utils
{

class ILog
{
public:
    // 0: the other compiler's deleting destructor: destroys the log and, with
    // bit 0 of flags set, frees its memory.
    virtual void Destroy(_dword flags) = 0;
    // 1: opens the log; 1 when it is usable.
    virtual _bool Open(_dword first, _dword second, _dword third) = 0;
    // 2 to 4: kept for callers by slot; the framework never calls them.
    virtual void Reserved2(_dword value) = 0;
    virtual void Reserved3(_dword first, _dword second) = 0;
    virtual void Reserved4(_dword value) = 0;
    // 5: one line, printf-style.
    virtual void Log(const _char* format, ...) = 0;

protected:
    ~ILog() {}
};

}
}
