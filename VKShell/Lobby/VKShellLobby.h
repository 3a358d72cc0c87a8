// VKShellLobby: the launcher's user of the lobby client framework. It creates
// and connects the framework, chooses the index servers to try, hands the
// file servers that the lobby announces to the resource downloader (they are
// the peer-to-peer trackers), keeps the lobby's accepted versions, logs the
// player in and turns the session answer into the start of the game. Its
// state lives in the shell context. One instance lives on the shell's stack
// for the run. Every callback runs on the shell thread inside the pump, while
// that thread holds the network manager's lock.
#pragma once

#include "VKShell/Lobby/VKShellLobbyWatch.h"

#include "Common/Singleton.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"

#include <windows.h>

class VKLobbyLog;

class VKShellLobby : public Tessik::Singleton<VKShellLobby>, public QLClientHelper1::IClientUI
{
public:
    // Makes a new client framework (null when it cannot).
    typedef QLClientHelper1::IClientFramework* (*FrameworkFactory)();

    enum
    {
        // The session answer that starts the game.
        _SESSION_STARTED = 105000,
        // The index server's refusal that is not tried again.
        _NO_PERMISSION = 103102,
        // The network session of the lobby and the most lobby connections.
        _LOBBY_SESSION = 3,
        _LOBBY_CONNECTIONS = 100,
    };

    // Publishes the instance. factory makes the framework that ConnectLobby
    // connects; without one no lobby runs, and whoever stands in for it sets
    // the version list in the context.
    explicit VKShellLobby(FrameworkFactory factory = _null);

    // Window thread, LOGIN pressed: keeps the account and the password in the
    // context (the password never reaches a log). In standalone mode the shell
    // thread is asked to start the session itself; with a framework the login
    // is handed to the shell thread, which makes it at its next pump (the
    // framework serves the one thread that pumps it).
    void Login(Tessik::StringPtr account, Tessik::StringPtr password);

    // Shell thread, before the update procedure waits for the lobby's version
    // list: creates and initialises the framework once (its log, the client
    // information, the index servers to try) and asks it to connect. A failed
    // initialisation leaves the framework set and connects nothing.
    void ConnectLobby();

    // Shell thread, the pump: a login that the window asked for reaches the
    // framework, then the framework's update runs its callbacks; then a
    // lobby step that took too long is given up (the lobby's connections are
    // closed and it is connected again; the trace says whether a login
    // went unanswered or its connection was never made) and a retry whose
    // pause is over connects again. Nothing without a framework.
    void Pump();

    // Releases the framework and its log; the context forgets it. Main thread
    // at shutdown after the shell thread ended, or the shell thread before a
    // self-update; never from inside a framework callback.
    void ReleaseFramework();

    // Hands one tracker address to the resource downloader, traced as
    // "[IS] Got FS address from IS : <address>".
    void AddFSAddress(const Tessik::Address& address);

    // The framework's callbacks (shell thread, inside the pump).
    // _SESSION_STARTED: the status line says the game starts, "[SHELL] Login
    // game <version>[<manifest>]" is traced, the settings are saved, and the
    // window is asked to start the game (under nologin a message box "Login"
    // names the version instead). Any other code shows its lobby message in
    // blue and makes LOGIN usable again. A standalone login answers
    // _SESSION_STARTED itself.
    void OnCreateSessionResult(_dword result) override;
    // Logged in (connected not 0): the index server's address goes to the
    // launch settings, its description to the context, the developer
    // options' file servers to the downloader (else the lobby is asked for
    // its file servers), and the lobby is asked for its versions. Failed: the
    // framework connects again after a pause (and while the window waits for
    // the lobby it says so), unless the index server refused with
    // _NO_PERMISSION.
    void OnConnectISResult(_dword connected, QLFC::QLUID server, _dword code, const _char* description,
                           const Tessik::Array<QLClientHelper1::ISEntry>* servers) override;
    // Rewrites the cached index-server list with every address of the entries.
    void OnNewISList(const QLClientHelper1::ISEntry* entries, _dword count) override;
    // Every address of the file servers, as TCP and as UDP tracker.
    void OnRecvFSList(_dword context, const Tessik::Array<QLClientHelper1::FSEntry>* servers) override;
    // Keeps the versions, sorted, and ends the shell thread's lobby wait.
    void OnRecvAvailableVersion(_dword context, const Tessik::Array<_dword>* versions) override;

private:
    // The framework's initialisation after its creation; 0 when the
    // framework refused it.
    _bool SetUpFramework(QLClientHelper1::IClientFramework& framework);
    // The login of the window, made now: the version of the manifest in use,
    // the client information, the account check.
    void SubmitLogin(QLClientHelper1::IClientFramework& framework);

    // The lobby's steps against their time-outs, and the paced retries.
    void WatchSteps(QLClientHelper1::IClientFramework& framework);
    void GiveUpStep(QLClientHelper1::IClientFramework& framework);
    void RetryLater();
    // While the window waits for the lobby: its line says that the lobby is
    // being reached again, or again that it checks.
    void ShowLobbyWaitLine(Tessik::StringPtr key);

    FrameworkFactory mFactory;
    VKLobbyLog* mLog;
    VKShellLobbyWatch mWatch;
    _bool mRetryShown;
    // Set by the window thread, taken by the shell thread.
    volatile LONG mLoginRequested;
};
