// VKShellLobby: the launcher's user of the lobby client framework. One
// instance lives on the shell's stack for the run.
#pragma once

#include "Common/Singleton.h"
#include "Common/String.h"

class VKShellLobby : public Tessik::Singleton<VKShellLobby>
{
public:
    // The session answer that starts the game.
    enum
    {
        _SESSION_STARTED = 105000,
    };

    // Window thread, LOGIN pressed: keeps the account and the password in the
    // context (the password never reaches a log). In standalone mode the shell
    // thread is asked to start the session itself.
    void Login(Tessik::StringPtr account, Tessik::StringPtr password);

    // Shell thread, before the update procedure waits for the lobby's version
    // list. The client framework joins here; until it does, nothing connects,
    // and the wait ends only when the version list is set in the context by
    // whoever stands in for the lobby.
    void ConnectLobby();

    // Shell thread, the lobby's session answer (or a standalone login, which
    // answers _SESSION_STARTED itself). _SESSION_STARTED: the status line says
    // the game starts, "[SHELL] Login game <version>[<manifest>]" is traced,
    // the settings are saved, and the window is asked to start the game (under
    // nologin a message box "Login" names the version instead). The answers
    // of a failed session join here with the lobby's result messages.
    void OnCreateSessionResult(int code);
};
