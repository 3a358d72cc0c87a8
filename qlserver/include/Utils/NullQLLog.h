// QLFC::NullQLLog: the log that writes nothing, used by the lobby protocol
// when its user hands it none.
#pragma once

#include "Utils/IQLLog.h"

namespace QLFC
{

class NullQLLog final : public IQLLog
{
public:
    void SetPrefix(const _char*) override {}
    void LogTagged(_dword, const _char*, ...) override {}
    void LogWarning(const _char*, ...) override {}
    void LogInfo(const _char*, ...) override {}
    void LogCode(int, const _char*) override {}
    void LogNotice(const _char*, ...) override {}
    void LogError(const _char*, ...) override {}
};

}
