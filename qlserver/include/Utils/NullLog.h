// QLFC::Utils::NullLog: the log that writes nothing, written to by the lobby
// client framework and its clients while their user has handed them none.
#pragma once

#include "Utils/ILog.h"

namespace QLFC
{
namespace Utils
{

class NullLog final : public ILog
{
public:
    void Destroy() override {}
    _bool Open(_dword, _dword, _dword) override { return _true; }
    void Reserved2(_dword) override {}
    void Reserved3(_dword, _dword) override {}
    void Reserved4(_dword) override {}
    void Log(const _char*, ...) override {}

    // The one shared instance.
    static ILog& Get();
};

inline ILog& NullLog::Get()
{
    static NullLog log;
    return log;
}

// log, or the shared null log when there is none.
inline ILog& LogOrNull(ILog* log)
{
    return log != _null ? *log : NullLog::Get();
}

}
}
