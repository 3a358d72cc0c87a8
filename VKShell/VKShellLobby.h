// VKShellLobby: the launcher's user of the lobby client framework. One
// instance lives on the shell's stack for the run.
#pragma once

#include "Common/Singleton.h"
#include "Common/String.h"

class VKShellLobby : public Tessik::Singleton<VKShellLobby>
{
public:
    // Window thread, LOGIN pressed: keeps the account and the password in the
    // context (the password never reaches a log). In standalone mode the shell
    // thread is asked to start the session itself.
    void Login(Tessik::StringPtr account, Tessik::StringPtr password);
};
