#include "ToolEngine.h"

#include "ConsoleStop.h"
#include "ToolOutput.h"

#include "Common/Singletons.h"
#include "Common/Trace.h"
#include "Network/NetworkManager.h"
#include "Storage/ResourceManagerFactory.h"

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
    Tessik::ReleaseAllSingletons();
    ConsoleStop::Release();
    return code;
}

}
