// VKLobbyLog: the log that the launcher hands to the lobby client framework.
// Every line the framework writes goes to the engine's trace as "[IS] <line>".
// It holds no state; the shell's lobby link creates it with the framework and
// destroys it after the framework has been released.
#pragma once

#include "Utils/LogBase.h"

class VKLobbyLog final : public QLFC::Utils::LogBase
{
public:
    enum
    {
        // Characters of one formatted line, its terminator included; longer
        // lines are cut.
        _LINE_CHARACTERS = 4096,
    };

    // Frees the log when bit 0 of flags is set (it holds nothing else).
    void Destroy(_dword flags) override;
    // Formats the line (Windows conversions, %s wide) and traces it.
    void Log(const _char* format, ...) override;
};
