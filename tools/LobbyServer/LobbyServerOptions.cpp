// The lobby program's command line.
#include "tools/LobbyServer/LobbyServer.h"

namespace LobbyServerTool
{

namespace
{

const _char* const _DEFAULT_LISTEN = L"tcp://127.0.0.1:0";
const _dword _MAJOR_LIMIT = 0xFFFF;
// Digits enough for every major number up to the limit.
const _dword _MAJOR_DIGITS = 5;
const _dword _MINOR_DIGITS = 3;

// Reads the decimal digits at text into value, at most limit digits; the
// number of digits read (0 when there are none or too many).
_dword ReadDigits(const _char*& text, _dword limit, _dword& value)
{
    _dword digits = 0;
    for (value = 0; *text >= L'0' && *text <= L'9'; text++, digits++)
    {
        if (digits == limit)
            return 0;
        value = value * 10 + (_dword) (*text - L'0');
    }
    return digits;
}

// Takes the value of option into the options; 0 for an unknown or repeated
// one, or a version that is no version.
_bool TakeOption(Tessik::StringPtr option, Tessik::StringPtr value, void* taken)
{
    Options& options = *static_cast<Options*>(taken);
    const _dword version = option == L"--version" ? ParseVersion(value) : 0;
    if (option == L"--file-server")
        options.mFileServers.Append(Tessik::String(value));
    else if (version != 0)
        options.mVersions.Append(version);
    else if (option == L"--listen" && options.mListen.Length() == 0)
        options.mListen = value;
    else
        return _false;
    return _true;
}

}

_dword ParseVersion(Tessik::StringPtr text)
{
    const _char* rest = text;
    _dword major = 0, minor = 0;
    if (ReadDigits(rest, _MAJOR_DIGITS, major) == 0 || major > _MAJOR_LIMIT || *rest++ != L'.')
        return 0;
    const _dword digits = ReadDigits(rest, _MINOR_DIGITS, minor);
    if (digits == 0 || *rest != 0)
        return 0;
    for (_dword scale = digits; scale < _MINOR_DIGITS; scale++)
        minor *= 10;
    return (major << 16) | minor;
}

_bool ReadOptions(const ToolCommon::CommandLine& line, Options& options)
{
    if (!line.ReadPairs(TakeOption, &options))
        return _false;
    if (options.mListen.Length() == 0)
        options.mListen = _DEFAULT_LISTEN;
    return options.mFileServers.Number() > 0 && options.mVersions.Number() > 0;
}

}
