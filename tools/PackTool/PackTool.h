// VKPackTool: the commands of the pack tool, each on the engine's resource
// manager. Every command returns the process exit code: 0 on success, 1 when
// the work failed, 2 for a wrong command line.
//
//   VKPackTool build FOLDER PACK PACKAGE MANIFEST [-name N] [-version V] [-binary] [-needed]
//   VKPackTool list PACK
//   VKPackTool check PACK PACKAGE MANIFEST
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "tools/Common/ToolOutput.h"

namespace PackTool
{

// What the build command makes of its options.
struct BuildOptions
{
    Tessik::String mFolder;
    Tessik::String mPack;
    Tessik::String mPackage;
    Tessik::String mManifest;
    Tessik::String mName;
    Tessik::String mVersion;
    _bool mBinary;
    _bool mNeeded;

    BuildOptions() : mBinary(_false), mNeeded(_false) {}
};

// Packs every file under the folder into the pack (mounted under the package
// name) and writes the manifest of the package's files.
int Build(const BuildOptions& options);
// Prints every resource of the pack: name, size, packed or raw, checksum.
int List(Tessik::StringPtr pack);
// Checks every manifest entry of the package against the pack and prints the
// ones that are damaged or missing.
int Check(Tessik::StringPtr pack, Tessik::StringPtr package, Tessik::StringPtr manifest);

// The tools' output: the formatted text (Windows meaning of %s) to the
// standard output.
using ToolCommon::Print;

}
