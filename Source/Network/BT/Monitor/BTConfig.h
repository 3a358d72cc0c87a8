// The budgets file of the BT sessions: "QLBTConfig.cfg", a typed-variable file
// with the download and upload budgets in bytes per second.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

namespace BTConfig
{

// Looks for the file in the working directory, then in its parent (each only
// as a file, not a folder). path becomes the absolute path of the one found,
// so that it names the same file after the working directory moves, or
// empty. When it loads, each budget is its key's value (LNG or DWD); a
// missing key or one of another type leaves that budget unlimited (-1), with
// a log line. Without a file, or when it does not load, both stay -1.
void Read(String& path, int& maxdownload, int& maxupload);
// The absolute path of the file in the working directory, where a new one
// goes when none was found.
String NewFilePath();
// Saves the two budgets to path as an unpacked typed-variable file (root
// STT, MaxDownloadSpeed and MaxUploadSpeed as DWD); the save's result.
_bool Write(StringPtr path, int maxdownload, int maxupload);

}

}
