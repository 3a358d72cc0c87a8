// Test support of the swarm tests: one member of the swarm (the SwarmPeer
// program) as a child process with a folder of its own, the lines it
// reports, its stop; the pack tool and the tracker program as children; and
// loopback ports that were free when asked.
#pragma once

#include "Common/TessikTypes.h"

#include "tests/Support/TestProcess.h"

#include <string>

namespace BTTest
{

class SwarmMember
{
public:
    // Starts the member with arguments (its folder is added) in a new folder
    // under parent; 1 when the process started.
    bool Start(const std::wstring& parent, const std::wstring& name, const std::wstring& arguments);
    // Waits until the member reported a line starting with prefix; the rest
    // of that line goes to rest when given. A line that the member reports
    // only once beyond milliseconds of its own clock passed is waited for
    // that much longer.
    bool WaitForLine(const std::string& prefix, std::string* rest = nullptr, _dword beyond = 0);
    // 1 when the member reported a line starting with prefix.
    bool HasLine(const std::string& prefix, std::string* rest = nullptr) const;
    // Asks the member to stop and waits for its end; 1 when it ended with 0.
    bool Stop();

private:
    TestSupport::ChildProcess mProcess;
    std::wstring mFolder;
};

// Runs the pack tool with arguments in folder; its exit code, -1 when it
// did not run to its end.
int RunPackTool(const std::wstring& arguments, const std::wstring& folder);
// Starts the tracker program hosting UDP at port (a free loopback port when
// 0) of its versions folder; that port, 0 when it did not start.
_word StartTracker(TestSupport::ChildProcess& tracker, const std::wstring& folder, _word port = 0);
// A loopback port free over UDP, and over TCP too with both.
_word FreeLoopbackPort(bool both);

}
