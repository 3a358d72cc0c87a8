/*
 * Splits the process's command line through the Windows shell function and walks the arguments in
 * steps of two.
 */
#include "tools/Common/ToolCommandLine.h"

#include <windows.h>
#include <shellapi.h>

namespace ToolCommon
{

// mCount is declared before mArguments, so its zero is set before the call stores the count there.
CommandLine::CommandLine() : mCount(0), mArguments(::CommandLineToArgvW(::GetCommandLineW(), &mCount))
{
    if (mArguments == nullptr)
        mCount = 0;
}

CommandLine::~CommandLine()
{
    if (mArguments != nullptr)
        ::LocalFree(mArguments);
}

_bool CommandLine::ReadPairs(TakeOption take, void* options) const
{
    wchar_t** arguments = Arguments();
    const int count = Count();
    for (int index = 0; index < count; index += 2)
    {
        // With three arguments, the first pair has already been taken when index 2 fails for want
        // of a value.
        if (index + 1 >= count || arguments[index + 1][0] == L'\0')
            return _false;
        if (!take(arguments[index], arguments[index + 1], options))
            return _false;
    }
    return _true;
}

}
