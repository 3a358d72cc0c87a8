#include "VKShellLobby.h"
#include "VKShellContext.h"

// The lobby's account check joins here with the client framework.
void VKShellLobby::Login(Tessik::StringPtr account, Tessik::StringPtr password)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    context->mUserName = account;
    context->mPassword = password;
    if (context->mStandaloneManifest.Length() != 0)
        context->mStartRequested = 1;
}
