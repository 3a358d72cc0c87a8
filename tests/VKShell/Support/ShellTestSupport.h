// Test support of the launcher tests: the game version made of the sample game
// library, the record its runs leave, and the files and traces that the
// launcher processes of the end-to-end tests leave.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

#include <string>
#include <vector>

namespace ShellTest
{

// Builds a game version of the sample game library in folder: the pack
// "game.qlp" with the package "vkgamemain" and its manifest "game.txt",
// made by the pack tool. 1 on success.
_bool MakeGameVersion(const Tessik::String& folder);

// An address of the given fields.
Tessik::Address MakeAddress(_dword ip, _word type, _word port);
// "ip/type/port" of an address, for comparisons and failure messages.
std::string AddressText(const Tessik::Address& address);

// The complete runs of the sample game recorded in folder's GameRun.txt, each
// as its lines "name=value" between "run" and "end".
std::vector<std::vector<std::string>> ReadGameRuns(const Tessik::String& folder);
// The value of name in one run's lines; "<missing>" without it.
std::string ValueOf(const std::vector<std::string>& run, const std::string& name);
// The recorded runs once there are count of them, or what there is when a
// minute has passed (a bound against a hang, not a measurement).
std::vector<std::vector<std::string>> WaitForRuns(const Tessik::String& folder, size_t count);
// Waits up to a minute until the process of that id (as a run records it) has
// ended; 1 when it has or no longer exists.
_bool WaitForProcessEnd(const std::string& id);

// A path in double quotes, for a command line.
std::wstring Quoted(const Tessik::String& path);
// The bytes of a file; "<missing>" when it cannot be read.
std::string ReadBytes(const Tessik::String& path);
// 1 once the file has gone (within a minute).
_bool WaitUntilGone(const Tessik::String& path);
// The text of every trace log in the launcher folder's "Log" (UTF-16 files).
std::wstring TraceText(const Tessik::String& folder);
// 1 when that text holds part.
_bool TraceHolds(const Tessik::String& folder, const std::wstring& part);
// The driver of the tests plays the player at the launcher's window, started
// in folder with its arguments ("close 60000", "login NAME PASSWORD ..."); 1
// when it did what it was asked within a minute.
_bool DriveWindow(const Tessik::String& folder, const std::wstring& arguments);

}
