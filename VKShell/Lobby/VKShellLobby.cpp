// The lobby link's framework: its creation and set-up, the connection, the
// pump with the login that the window asked for, the watch over the lobby's
// steps with its retries, and its release.
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKLobbyLog.h"
#include "VKShell/Lobby/VKShellISCandidates.h"
#include "VKShell/Status/VKShellStatus.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"

namespace
{

// The client information of the launcher: application 1-9, sub ids 0 and 80,
// language 1; after the login's version the sub ids carry it.
const _word _APPLICATION_A = 1;
const _word _APPLICATION_B = 9;
const _word _FIRST_SUB_B = 80;
const _word _FIRST_LANGUAGE = 1;

// Compression on every connection of the lobby's session (compresspacket).
void CompressLobbySession()
{
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    Tessik::INetworkSession* issession =
        network != _null ? network->GetSession(VKShellLobby::_LOBBY_SESSION) : _null;
    TESSIK_ASSERT( issession != _null );
    if (issession != _null)
        issession->SetCompression(_true);
}

// Every connection of the lobby's session closes, each with its event, so
// that the framework reports the loss of its index server.
void CloseLobbyConnections()
{
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    Tessik::INetworkSession* issession =
        network != _null ? network->GetSession(VKShellLobby::_LOBBY_SESSION) : _null;
    if (issession != _null)
        issession->CloseAll(_true);
}

// 1 while the framework has a connection to an index server: it knows the
// index server's address only once the lobby protocol's connect was answered.
_bool IndexServerConnected(QLClientHelper1::IClientFramework& framework)
{
    Tessik::Address remote = {};
    framework.GetISRemoteAddress(&remote);
    return remote.mType != 0;
}

const _char* StepName(VKShellLobbyWatch::Step step)
{
    return step == VKShellLobbyWatch::_LOGGING_IN ? L"the index server's login" : L"the lobby's version list";
}

// The candidates to the framework, each traced.
void SetIndexServers(const VKShellContext& context, QLClientHelper1::IClientFramework& framework)
{
    Tessik::Address candidates[VKShellISCandidates::_MAX_CANDIDATES];
    const _dword count = VKShellISCandidates::Collect(context, candidates);
    framework.SetISList(count, candidates);
    for (_dword i = 0; i < count; i++)
        Tessik::Trace::Print(L"[IS] Selecting IS : %s\r\n", Tessik::AddressText::WithScheme(candidates[i]).Text());
}

}

VKShellLobby::VKShellLobby(FrameworkFactory factory)
    : mFactory(factory), mLog(_null), mRetryShown(_false), mLoginRequested(0)
{
}

void VKShellLobby::Login(Tessik::StringPtr account, Tessik::StringPtr password)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    context->mUserName = account;
    context->mPassword = password;
    if (context->mStandaloneManifest.Length() != 0)
        context->mStartRequested = 1;
    else if (context->mFramework != _null)
        ::InterlockedExchange(&mLoginRequested, 1);
}

_bool VKShellLobby::SetUpFramework(QLClientHelper1::IClientFramework& framework)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    if (!framework.Initialize(this, _LOBBY_SESSION, _LOBBY_CONNECTIONS))
        return _false;
    if (context->mCompressPacket != 0)
        CompressLobbySession();
    mLog = new VKLobbyLog;
    framework.SetLog(mLog);
    framework.SetClientInfo(_APPLICATION_A, _APPLICATION_B, 0, _FIRST_SUB_B, _FIRST_LANGUAGE);
    SetIndexServers(*context, framework);
    return _true;
}

void VKShellLobby::ConnectLobby()
{
    VKShellContext* context = VKShellContext::GetSingleton();
    if (context->mFramework == _null)
    {
        if (mFactory == _null)
            return;
        QLClientHelper1::IClientFramework* framework = mFactory();
        TESSIK_ASSERT( framework != _null );
        context->mFramework = framework;
        if (framework == _null || !SetUpFramework(*framework))
            return;
    }
    mWatch.Connecting(Tessik::Clock::GetTickCount());
    context->mFramework->GetUIProcessor()->ConnectIS();
}

void VKShellLobby::SubmitLogin(QLClientHelper1::IClientFramework& framework)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    const _char* inUse = resources != _null ? resources->GetManifestVersion() : _null;
    const _dword version = VKShellContext::ParseVersion(inUse != _null ? inUse : L"");
    context->mLaunchSettings.mGameVersion = version;
    framework.SetClientInfo(_APPLICATION_A, _APPLICATION_B, (_word) (version >> 16), (_word) version, 0);
    framework.GetUIProcessor()->Validate(context->mUserName, context->mPassword);
}

void VKShellLobby::Pump()
{
    QLClientHelper1::IClientFramework* framework = VKShellContext::GetSingleton()->mFramework;
    if (framework == _null)
        return;
    if (::InterlockedExchange(&mLoginRequested, 0) != 0)
        SubmitLogin(*framework);
    framework->Update();
    WatchSteps(*framework);
}

void VKShellLobby::WatchSteps(QLClientHelper1::IClientFramework& framework)
{
    const _dword now = Tessik::Clock::GetTickCount();
    switch (mWatch.Poll(now))
    {
    case VKShellLobbyWatch::_STEP_OVERDUE: GiveUpStep(framework); break;
    case VKShellLobbyWatch::_RETRY_DUE:
        Tessik::Trace::Print(L"[IS] Connecting to the lobby again\r\n");
        mWatch.Connecting(now);
        framework.GetUIProcessor()->ConnectIS();
        break;
    default: break;
    }
}

// The lobby's connections close; the losses they report find the retry
// already waiting. A login whose index-server connection never came up
// (refused or unanswered: the transport keeps trying for longer) is traced
// as such, not as a login without an answer.
void VKShellLobby::GiveUpStep(QLClientHelper1::IClientFramework& framework)
{
    const int seconds = (int) (VKShellLobbyWatch::_STEP_TIMEOUT / 1000);
    if (mWatch.GetStep() == VKShellLobbyWatch::_LOGGING_IN && !IndexServerConnected(framework))
        Tessik::Trace::Print(L"[IS] The index server's connection was not made in %d s (refused or unanswered), "
                             L"closing the lobby's connections\r\n",
                             seconds);
    else
        Tessik::Trace::Print(L"[IS] No answer for %s in %d s, closing the lobby's connections\r\n",
                             StepName(mWatch.GetStep()), seconds);
    RetryLater();
    CloseLobbyConnections();
}

void VKShellLobby::RetryLater()
{
    const _dword pause = mWatch.ScheduleRetry(Tessik::Clock::GetTickCount());
    Tessik::Trace::Print(L"[IS] The lobby is tried again in %d ms\r\n", (int) pause);
    ShowLobbyWaitLine(L"SHELLUI_WAITLOBBY");
    mRetryShown = _true;
}

void VKShellLobby::ShowLobbyWaitLine(Tessik::StringPtr key)
{
    const VKShellContext* context = VKShellContext::GetSingleton();
    if (context->mVersionListReceived == 0)
        VKShellStatus::ShowWaitLine(context->mDialog, key);
}

void VKShellLobby::ReleaseFramework()
{
    VKShellContext* context = VKShellContext::GetSingleton();
    if (context->mFramework != _null)
    {
        context->mFramework->Release();
        context->mFramework = _null;
    }
    if (mLog != _null)
        mLog->Destroy(1);
    mLog = _null;
}
