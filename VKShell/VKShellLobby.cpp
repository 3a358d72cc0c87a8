// The lobby link's framework: its creation and set-up, the connection, the
// pump with the login that the window asked for, and its release.
#include "VKShellLobby.h"
#include "VKLobbyLog.h"
#include "VKShellContext.h"
#include "VKShellISCandidates.h"
#include "VKShellAddressText.h"

#include "Common/Singletons.h"
#include "Common/Trace.h"
#include "Network/INetworkManager.h"
#include "Network/INetworkSession.h"
#include "Storage/IResourceManager.h"
#include "clienthelper/IUIProcessor.h"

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
    // The session is looked up by its number, so this runs after the framework's Initialize, which
    // is given that number.
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    Tessik::INetworkSession* issession =
        network != _null ? network->GetSession(VKShellLobby::_LOBBY_SESSION) : _null;
    TESSIK_ASSERT( issession != _null );
    if (issession != _null)
        issession->SetCompression(_true);
}

// The candidates to the framework, each traced.
void SetIndexServers(const VKShellContext& context, QLClientHelper1::IClientFramework& framework)
{
    Tessik::Address candidates[VKShellISCandidates::_MAX_CANDIDATES];
    const _dword count = VKShellISCandidates::Collect(context, candidates);
    framework.SetISList(count, candidates);
    for (_dword i = 0; i < count; i++)
        Tessik::Trace::Print(L"[IS] Selecting IS : %s\r\n", VKShellAddressText::Format(candidates[i]).Text());
}

}

// Without a factory ConnectLobby cannot create a framework; it then connects only if the context
// already holds one.
VKShellLobby::VKShellLobby(FrameworkFactory factory) : mFactory(factory), mLog(_null), mLoginRequested(0)
{
}

// Account and password are stored before the request is raised, so the thread that takes the
// request in Pump finds them in place. In standalone mode the framework is not involved and only
// the start is requested. With neither a standalone manifest nor a framework, the two are kept and
// nothing else happens.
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
    // Comes first, since compression needs the session; on failure no log is created.
    if (!framework.Initialize(this, _LOBBY_SESSION, _LOBBY_CONNECTIONS))
        return _false;
    if (context->mCompressPacket != 0)
        CompressLobbySession();
    // This object keeps the pointer, because ReleaseFramework has to destroy the log after the
    // framework.
    mLog = new VKLobbyLog;
    framework.SetLog(mLog);
    // No game version is sent yet; SubmitLogin sets the client information again with the version
    // in use.
    framework.SetClientInfo(_APPLICATION_A, _APPLICATION_B, 0, _FIRST_SUB_B, _FIRST_LANGUAGE);
    SetIndexServers(*context, framework);
    return _true;
}

// The first call creates the framework and sets it up; later calls find it in the context and only
// ask for the connection again.
void VKShellLobby::ConnectLobby()
{
    VKShellContext* context = VKShellContext::GetSingleton();
    if (context->mFramework == _null)
    {
        if (mFactory == _null)
            return;
        QLClientHelper1::IClientFramework* framework = mFactory();
        TESSIK_ASSERT( framework != _null );
        // Stored before the set-up, so that ReleaseFramework releases the framework even when the
        // set-up fails.
        context->mFramework = framework;
        if (framework == _null || !SetUpFramework(*framework))
            return;
    }
    context->mFramework->GetUIProcessor()->ConnectIS();
}

void VKShellLobby::SubmitLogin(QLClientHelper1::IClientFramework& framework)
{
    VKShellContext* context = VKShellContext::GetSingleton();
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    const _char* inUse = resources != _null ? resources->GetManifestVersion() : _null;
    const _dword version = VKShellContext::ParseVersion(inUse != _null ? inUse : L"");
    context->mLaunchSettings.mGameVersion = version;
    // The version is split into its upper and lower 16 bits: 0x00010050 gives 1 and 80. This is
    // set before Validate, so the framework has the version when the login goes out.
    framework.SetClientInfo(_APPLICATION_A, _APPLICATION_B, (_word) (version >> 16), (_word) version, 0);
    framework.GetUIProcessor()->Validate(context->mUserName, context->mPassword);
}

void VKShellLobby::Pump()
{
    QLClientHelper1::IClientFramework* framework = VKShellContext::GetSingleton()->mFramework;
    if (framework == _null)
        return;
    // Reading and clearing in one step submits a request once; a login pressed after this line
    // stays raised for the next Pump. It is submitted before Update, so the same pass can already
    // work on it.
    if (::InterlockedExchange(&mLoginRequested, 0) != 0)
        SubmitLogin(*framework);
    framework->Update();
}

void VKShellLobby::ReleaseFramework()
{
    VKShellContext* context = VKShellContext::GetSingleton();
    if (context->mFramework != _null)
    {
        // The framework goes before the log, since it may still write lines while it is being
        // released.
        context->mFramework->Release();
        // With the pointer cleared, Pump returns at once, Login raises no request, and a second
        // release skips the framework.
        context->mFramework = _null;
    }
    if (mLog != _null)
        mLog->Destroy(1);
    mLog = _null;
}
