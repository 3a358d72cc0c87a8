// The tracker's command line.
#include "tools/Tracker/Tracker.h"

namespace TrackerTool
{

namespace
{

// Takes the value of option into the options; 0 for an unknown or repeated
// one.
_bool TakeOption(Tessik::StringPtr option, Tessik::StringPtr value, void* taken)
{
    Options& options = *static_cast<Options*>(taken);
    if (option == L"--host")
        options.mHosts.Append(Tessik::String(value));
    else if (option == L"--versions" && options.mVersions.Length() == 0)
        options.mVersions = value;
    else if (option == L"--seeder-address")
        options.mSeederAddresses.Append(Tessik::String(value));
    else if (option == L"--client-log" && options.mClientLog.Length() == 0)
        options.mClientLog = value;
    else
        return _false;
    return _true;
}

}

_bool ReadOptions(const ToolCommon::CommandLine& line, Options& options)
{
    return line.ReadPairs(TakeOption, &options) && options.mHosts.Number() > 0 && options.mVersions.Length() > 0;
}

}
