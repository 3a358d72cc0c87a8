// ClientFramework: construction, Initialize and Release, and the
// wiring of the user's callbacks and log into every part.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Utils/NullLog.h"

#include "qlserver/clienthelper/CP/ChatClient.h"
#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

namespace
{

// The callbacks of a user that has handed none.
class SilentUI final : public IClientUI
{
};

enum
{
    _PROCESSOR_INIT_TYPE = 3,
};

}

// Creates no part: the link, processor and error text pointers start null, so destroying a
// framework that was never initialized skips them.
ClientFramework::ClientFramework(const FrameworkParts& parts)
    : m_Parts(parts), m_Initialized(_false), m_SessionID(_DEFAULT_SESSION_ID), m_TimeOut(_DEFAULT_TIMEOUT),
      m_LanguageID(0), m_pLog(_null), m_LobbyReady(_false), m_ISCandidates(), m_StatusWord(0), m_StatusBits(0),
      m_JoinValue(-1), m_ISListKind(0), m_SessionUserID(0), m_FailureReported(_false), m_ISLinkGeneration(1),
      m_pLink(_null), m_pQLIP(_null), m_pUI(_null), m_Clients(), m_RequestSerials(), m_LastErrorText(),
      m_LastErrorCode(0),
      m_AccountNames(), m_pErrorMsg(_null), m_TimeOutManager(), m_CurrentISIndex(-1),
      m_MaxConnections(_DEFAULT_MAX_CONNECTIONS), m_SessionName(), m_SysInfo(), m_PendingSessionSerial(0),
      m_PingJobs()
{
}

ClientFramework::~ClientFramework()
{
    DestroyParts();
}

// Builds the parts in dependency order: link and processor, then the clients, which are attached
// to the link, then the callbacks. The flag is set at the start, so a second call returns true and
// ignores its arguments, even a different ui.
_bool ClientFramework::Initialize(IClientUI* ui, int sessionID, int maxConnections)
{
    if (m_Initialized)
        return _true;
    m_Initialized = _true;
    m_pErrorMsg = CreateErrorMsg();
    m_pLink = m_Parts.mCreateLink();
    m_pQLIP = m_Parts.mCreateProcessor();
    m_Clients.Create(m_Parts);
    m_RequestSerials.Restart();
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients.At(i)->Attach(m_pLink, this);
    // Must follow m_Clients.Create, since SetUI hands the callbacks only to clients that exist at
    // that moment.
    SetUI(ui);
    m_TimeOutManager.SetProcessor(m_pQLIP);
    // Chat() can be null; the time-out manager then gets no owner for room creation.
    if (m_Clients.Chat() != _null)
        m_TimeOutManager.SetCreateRoomOwner(m_Clients.Chat(), ChatClient::ReportTimedOutCreate);
    m_SessionID = sessionID != 0 ? sessionID : _DEFAULT_SESSION_ID;
    // Zero and negative limits both fall back: 0 or -5 gives 100, while 20 stays 20. The session
    // id above falls back only on 0, which becomes 3.
    m_MaxConnections = maxConnections > 0 ? maxConnections : _DEFAULT_MAX_CONNECTIONS;
    const _bool bRet = m_pQLIP->Initialize(_null, _PROCESSOR_INIT_TYPE, sessionID, m_MaxConnections);
    TESSIK_ASSERT( bRet );
    m_pQLIP->RegProtoProcessor(this);
    m_pQLIP->RegDisconnProcessor(this);
    if (!m_pLink->Initialize(m_pQLIP))
        return _true;
    SetUpLink();
    m_TimeOutManager.SetFramework(this);
    m_TimeOutManager.SetLinkOwner(this, CurrentISLinkOf);
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    if (manager != _null)
        manager->SetSessionDeferred(m_SessionID, 1);
    return _true;
}

void ClientFramework::SetUpLink()
{
    m_pLink->SetEventReceiver(this);
    m_ISCandidates.AddPingedOrDefaults();
}

_bool ClientFramework::Release()
{
    // The object is gone after this line; the return touches no member, and the caller must drop
    // every face pointer to it.
    delete this;
    return _true;
}

// The processor goes first, so that nothing it would still report can reach
// the clients, the link or a ping job.
void ClientFramework::DestroyParts()
{
    if (m_pQLIP != _null)
    {
        m_pQLIP->Uninitialize();
        m_pQLIP->Release();
        m_pQLIP = _null;
    }
    // Clients go before the link because Attach gave them its pointer.
    m_Clients.Destroy();
    if (m_pLink != _null)
    {
        m_pLink->Uninitialize();
        delete m_pLink;
        m_pLink = _null;
    }
    m_PingJobs.FreeAll();
    if (m_pErrorMsg != _null)
        m_pErrorMsg->Release();
    m_pErrorMsg = _null;
}

// The callbacks are borrowed and may be null, in which case UI() substitutes ones that do nothing.
// A later call replaces them in the time-out manager and the clients too.
void ClientFramework::SetUI(IClientUI* ui)
{
    m_pUI = ui;
    m_TimeOutManager.SetUI(ui);
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients.At(i)->SetUI(ui);
}

void ClientFramework::SetLog(QLFC::Utils::ILog* log)
{
    if (log == _null)
        Tessik::Trace::Assert(L"pLog", TESSIK_WIDEN(__FILE__), __LINE__);
    m_pLog = log;
    m_TimeOutManager.SetLog(log);
    if (m_pLink != _null)
        m_pLink->SetLog(log);
    for (_dword i = 0; i < m_Clients.Number(); i++)
        m_Clients.At(i)->SetLog(log);
}

IClientUI& ClientFramework::UI()
{
    // One stateless instance serves all frameworks, so callers get a usable reference even when no
    // callbacks are set.
    static SilentUI silent;
    return m_pUI != _null ? *m_pUI : static_cast<IClientUI&>(silent);
}

QLFC::Utils::ILog& ClientFramework::Log()
{
    return QLFC::Utils::LogOrNull(m_pLog);
}

}
