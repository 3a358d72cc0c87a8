// QLFC::Utils::NullLog: the log that writes nothing, written to by the lobby
// client framework and its clients while their user has handed them none.
#pragma once

#include "Utils/LogBase.h"

namespace QLFC
{
namespace Utils
{

class NullLog final : public LogBase
{
public:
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
