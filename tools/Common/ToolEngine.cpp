/*
 * Brackets a tool's work between bringing the engine up and taking it down, and passes the work's
 * exit code through.
 */
#include "tools/Common/ToolEngine.h"

#include "tools/Common/ConsoleStop.h"
#include "tools/Common/ToolOutput.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

namespace ToolCommon
{

int RunWithEngine(EngineWork work, const void* options)
{
    if (!ConsoleStop::Install())
        return 1;
    Tessik::Trace::SetMode(HasConsoleOutput() ? Tessik::Trace::_MODE_CONSOLE : Tessik::Trace::_MODE_LOGFILE);
    Tessik::IResourceManager* resources = Tessik::CreateResourceManager();
    Tessik::INetworkManager* network = Tessik::CreateNetworkManager();
    const int code = work(*network, *resources, options);
    // The managers are not released one by one; this comes after work has returned, so work must
    // not leave anything running that still uses them.
    Tessik::ReleaseAllSingletons();
    ConsoleStop::Release();
    return code;
}

}
