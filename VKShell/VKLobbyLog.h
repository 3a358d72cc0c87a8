// VKLobbyLog: the log that the launcher hands to the lobby client framework.
// Every line the framework writes goes to the engine's trace as "[IS] <line>".
// It holds no state; the shell's lobby link creates it with the framework and
// destroys it after the framework has been released.
#pragma once

#include "Utils/ILog.h"

class VKLobbyLog final : public QLFC::Utils::ILog
{
public:
    enum
    {
        // Characters of one formatted line, its terminator included; longer
        // lines are cut.
        _LINE_CHARACTERS = 4096,
    };

    // Frees the log.
    void Destroy() override;
    // Nothing to open: 1.
    _bool Open(_dword first, _dword second, _dword third) override;
    void Reserved2(_dword) override {}
    void Reserved3(_dword, _dword) override {}
    void Reserved4(_dword) override {}
    // Formats the line (Windows conversions, %s wide) and traces it.
    void Log(const _char* format, ...) override;
};
