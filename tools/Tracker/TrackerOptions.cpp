// The tracker's command line.
#include "Tracker.h"

namespace TrackerTool
{

namespace
{

// Takes the value of option into options; 0 for an unknown or repeated one.
_bool TakeOption(Tessik::StringPtr option, Tessik::StringPtr value, Options& options)
{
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

_bool ReadOptions(int count, wchar_t** arguments, Options& options)
{
    for (int index = 0; index < count; index += 2)
    {
        if (index + 1 >= count || arguments[index + 1][0] == L'\0')
            return _false;
        if (!TakeOption(arguments[index], arguments[index + 1], options))
            return _false;
    }
    return options.mHosts.Number() > 0 && options.mVersions.Length() > 0;
}

}
