// Self-update: when the game version in use carries a launcher executable
// other than the running one, the launcher writes it beside itself as a patch
// file, writes its helper DLL, releases everything and lets the helper, run by
// the system's rundll32, put the new executable in its place and start it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

class VKShellContext;

namespace VKShellUpdate
{

// The launcher executable's resource name in a game version.
extern const _char* const _LAUNCHER_RESOURCE;
// The helper DLL's file name in the start folder, and its embedded resource.
extern const _char* const _HELPER_FILE;
extern const _char* const _HELPER_RESOURCE;

// The helper's process: the program and its arguments.
struct HelperCommand
{
    Tessik::String mProgram;
    Tessik::String mArguments;
};

// The helper command for replacing exe by patch: the system's rundll32 by its
// full path, and the arguments "\"helper\",_MoveAndRun@16 patch|exe"; rundll32
// calls the entry's wide twin, which reads the paths whole in UTF-16. 0 (and
// an error line) when a path is empty, holds "|" or a quote, or is longer
// than the platform's path limit, or when the system folder is unknown.
_bool FormatHelperCommand(const Tessik::String& helper, const Tessik::String& patch, const Tessik::String& exe,
                          HelperCommand& command);

// Shell thread, after a new version has been recorded. 1 when no self-update
// is needed (keepoldfile, no launcher in the manifest, the running executable
// equals the manifest's, the new one cannot be read or does not match the
// manifest's named checksum, or the update files cannot be written safely):
// the caller goes on. 0 when the helper has been started: the game library,
// the client framework and the engine singletons are released, and the
// caller must end the window; the process then ends without a game.
int SelfUpdate(VKShellContext& context);

}
