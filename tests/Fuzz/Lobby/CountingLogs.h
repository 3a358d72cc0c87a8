// The lobby's two kinds of log for the lobby targets: every line they are
// given is counted by the fuzz engine.
#pragma once

#include "Utils/IQLLog.h"
#include "Utils/LogBase.h"

namespace Fuzz
{

class CountingQLLog : public QLFC::IQLLog
{
public:
    void SetPrefix(const _char*) override {}
    void LogTagged(_dword tag, const _char* format, ...) override;
    void LogWarning(const _char* format, ...) override;
    void LogInfo(const _char* format, ...) override;
    void LogCode(int code, const _char* text) override;
    void LogNotice(const _char* format, ...) override;
    void LogError(const _char* format, ...) override;
};

class CountingLog : public QLFC::Utils::LogBase
{
public:
    void Log(const _char* format, ...) override;
};

}
