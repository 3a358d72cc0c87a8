#include "VKShellUpdate.h"

namespace VKShellUpdate
{

// The update procedure joins here with the downloaders; until then the window
// waits in its first state for the player to close it.
int UpdateProc(_dword, _dword)
{
    return 0;
}

}
