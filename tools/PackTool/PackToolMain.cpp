// The pack tool's entry: reads the command line and runs one command.
#include "tools/PackTool/PackTool.h"

#include <windows.h>
#include <shellapi.h>

namespace
{

const _char* const _USAGE =
    L"usage: VKPackTool build FOLDER PACK PACKAGE MANIFEST [-name N] [-version V] [-binary] [-needed]\r\n"
    L"       VKPackTool list PACK\r\n"
    L"       VKPackTool check PACK PACKAGE MANIFEST\r\n";

// Reads the options behind the four places of the build command; 0 for an
// unknown option or one without its value.
_bool ReadBuildOptions(int count, wchar_t** arguments, PackTool::BuildOptions& options)
{
    // Places 0 to 5 are the program, the command and the four fixed arguments, so options start at
    // 6.
    for (int index = 6; index < count; index++)
    {
        // A value is taken by moving index on, so it is not read as an option even if it starts
        // with "-". With "-name" last, at index 6 of 7, 6 + 1 < 7 is false and the chain ends in
        // the failure branch.
        const Tessik::StringPtr option(arguments[index]);
        if (option.EqualsNoCase(L"-binary"))
            options.mBinary = _true;
        else if (option.EqualsNoCase(L"-needed"))
            options.mNeeded = _true;
        else if (option.EqualsNoCase(L"-name") && index + 1 < count)
            options.mName = arguments[++index];
        else if (option.EqualsNoCase(L"-version") && index + 1 < count)
            options.mVersion = arguments[++index];
        else
            return _false;
    }
    return _true;
}

int Run(int count, wchar_t** arguments)
{
    // Without arguments the command is empty, matches none of the names and leads to the usage
    // text.
    const Tessik::StringPtr command(count > 1 ? arguments[1] : L"");
    // The count includes the program and the command, so "list PACK" makes 3; a wrong count falls
    // through to the usage text.
    if (command.EqualsNoCase(L"list") && count == 3)
        return PackTool::List(arguments[2]);
    if (command.EqualsNoCase(L"check") && count == 5)
        return PackTool::Check(arguments[2], arguments[3], arguments[4]);
    PackTool::BuildOptions options;
    // The count is tested first because the block below reads arguments 2 to 5.
    if (command.EqualsNoCase(L"build") && count >= 6 && ReadBuildOptions(count, arguments, options))
    {
        options.mFolder = arguments[2];
        options.mPack = arguments[3];
        options.mPackage = arguments[4];
        options.mManifest = arguments[5];
        return PackTool::Build(options);
    }
    PackTool::Print(L"%s", _USAGE);
    return 2;
}

}

int main()
{
    int count = 0;
    // Takes the command line as UTF-16, so that file names outside the ANSI code page survive. The
    // array and its strings are one block, freed only after Run has finished with them.
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr)
        return 2;
    const int code = Run(count, arguments);
    ::LocalFree(arguments);
    return code;
}
