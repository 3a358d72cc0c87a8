// The seeder's command line.
#include "tools/Seeder/Seeder.h"

namespace SeederTool
{

namespace
{

const _char* const _DEFAULT_LISTEN = L"tcp://127.0.0.1:0";

// Takes the value of option into the options; 0 for an unknown or repeated
// one.
_bool TakeOption(Tessik::StringPtr option, Tessik::StringPtr value, void* taken)
{
    Options& options = *static_cast<Options*>(taken);
    Tessik::String* target = nullptr;
    if (option == L"--tracker")
        target = &options.mTracker;
    else if (option == L"--versions")
        target = &options.mVersions;
    else if (option == L"--listen")
        target = &options.mListen;
    // A target that already has text means the option was given before, so "--listen A --listen B"
    // fails at B.
    if (target == nullptr || target->Length() != 0)
        return _false;
    *target = value;
    return _true;
}

}

_bool ReadOptions(const ToolCommon::CommandLine& line, Options& options)
{
    if (!line.ReadPairs(TakeOption, &options))
        return _false;
    // The default is filled in only after the reading, because TakeOption would take a target
    // filled beforehand for a repeated option and refuse the user's --listen.
    if (options.mListen.Length() == 0)
        options.mListen = _DEFAULT_LISTEN;
    return options.mTracker.Length() > 0 && options.mVersions.Length() > 0;
}

}
