// The processor's life: creation, initialisation, the session it owns, the
// registered processors, the timers and the local QLUID.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/NetworkStatistics.h"

#include "qlserver/clienthelper/QLIP/QLIPSessionCallbacks.h"

namespace QLFC
{
namespace QLIP
{

IQLIP* CreateQLIPProcessor(_dword remoteSessionID)
{
    return new QLIPProcessor(remoteSessionID);
}

QLIPProcessor::QLIPProcessor(_dword remoteSessionID)
    : m_pMap(_null), m_pLog(&m_NullLog), m_NullLog(), m_Processors(), m_UseProxy(0), m_pConnProcessor(_null),
      m_pDisconnProcessor(_null), m_pNetworkManager(_null), m_OwnsNetworkManager(_false), m_pSession(_null),
      m_InstanceValue(0), m_CreatedCount(0), m_DeletedCount(0), m_LocalQLUID(), m_QLIPStatus(QLIP_UNINITED),
      m_SessionKind(0), m_SessionID(0), m_RemoteSessionID(remoteSessionID), m_Pending(), m_Timers(),
      m_MaxConnections(QLIP_DEFAULT_MAX_CONNECTIONS), m_ListenAddresses(), m_Proxies()
{
}

QLIPProcessor::~QLIPProcessor()
{
    if (IsInitialized())
        Uninitialize();
}

_dword QLIPProcessor::Release()
{
    const _dword value = m_InstanceValue;
    delete this;
    return value;
}

_bool QLIPProcessor::AttachNetworkManager()
{
    m_pNetworkManager = Tessik::GetNetworkManagerSingleton();
    m_OwnsNetworkManager = _false;
    if (m_pNetworkManager == _null)
    {
        m_pNetworkManager = Tessik::CreateNetworkManager();
        m_OwnsNetworkManager = m_pNetworkManager != _null;
    }
    return m_pNetworkManager != _null;
}

void QLIPProcessor::ChooseSession(_dword initType, _dword sessionID)
{
    m_SessionKind = initType <= 2 ? 2 : 3;
    if (initType <= 2)
        m_SessionID = 2;
    else if (initType == 3)
        m_SessionID = sessionID != 0 ? sessionID : 3;
    else
        m_SessionID = sessionID;
}

_bool QLIPProcessor::CreateSession(_dword maxConnections)
{
    m_pSession = m_pNetworkManager->CreateSession(m_SessionID, maxConnections);
    if (m_pSession == _null)
        return _false;
    Tessik::INetworkStatistics* statistics = m_pSession->GetNetworkStatistics();
    if (statistics != _null)
        statistics->Initialize(QLIP_STATISTIC_INTERVAL, QLIP_STATISTIC_COUNT);
    return _true;
}

void QLIPProcessor::ReleaseNetworkManager()
{
    if (m_OwnsNetworkManager && m_pNetworkManager != _null)
        m_pNetworkManager->DeleteSingleton(1);
    m_pNetworkManager = _null;
    m_OwnsNetworkManager = _false;
}

_bool QLIPProcessor::Initialize(IQLLog* log, _dword initType, _dword sessionID, _dword maxConnections)
{
    TESSIK_ASSERT( QLIP_UNINITED == m_QLIPStatus );
    TESSIK_ASSERT( 0 != initType );
    if (IsInitialized())
        return _true;
    m_MaxConnections = maxConnections;
    if (!AttachNetworkManager())
        return _false;
    ChooseSession(initType, sessionID);
    if (!CreateSession(maxConnections))
    {
        ReleaseNetworkManager();
        return _false;
    }
    m_pMap = CreateQLIPMapManager(maxConnections);
    m_pLog = log != _null ? log : &m_NullLog;
    m_pLog->SetPrefix(L"[NK]");
    m_pNetworkManager->SetSessionUserData(m_SessionID, this);
    SetQLIPSessionCallbacks(*m_pNetworkManager, m_SessionID);
    m_QLIPStatus = QLIP_INITED;
    return _true;
}

void QLIPProcessor::Uninitialize()
{
    if (m_pSession != _null)
    {
        m_pNetworkManager->SetSessionUserData(m_SessionID, _null);
        m_pNetworkManager->ReleaseSession(&m_pSession);
    }
    if (m_pMap != _null)
        m_pMap->Release();
    m_pMap = _null;
    ReleaseNetworkManager();
    m_LocalQLUID = QLUID();
    m_SessionKind = 0;
    m_SessionID = 0;
    m_Pending.Clear();
    m_ListenAddresses.Clear();
    m_Timers.Clear();
    m_Proxies.Clear();
    m_QLIPStatus = QLIP_UNINITED;
    m_pLog = &m_NullLog;
}

IProcessor* QLIPProcessor::ProcessorOf(_byte type, _bool fallback) const
{
    IProcessor* processor = m_Processors[type];
    return processor == _null && fallback ? m_Processors[0] : processor;
}

_bool QLIPProcessor::RegProtoProcessor(IProcessor* processor)
{
    if (processor == _null)
        return _false;
    const _byte type = processor->GetProcessorType();
    if (m_Processors[type] != _null)
        Log().LogWarning(L"RegProtoProcessor, processor exist, use the new processor instead of the old processor, "
                         L"Type = %d",
                         (int) type);
    m_Processors[type] = processor;
    return _true;
}

_bool QLIPProcessor::UnRegProtoProcessor(IProcessor* processor)
{
    if (processor == _null)
        return _false;
    const _byte type = processor->GetProcessorType();
    if (m_Processors[type] != processor)
    {
        Log().LogError(L"UnRegProtoProcessor, Register Processor not exist, type = %d", (int) type);
        return _false;
    }
    m_Processors[type] = _null;
    return _true;
}

_bool QLIPProcessor::RegisterSingle(IProcessor*& slot, IProcessor* processor)
{
    if (processor == _null || slot != _null)
        return _false;
    slot = processor;
    return _true;
}

_bool QLIPProcessor::UnregisterSingle(IProcessor*& slot, IProcessor* processor)
{
    if (processor == _null || slot != processor)
        return _false;
    slot = _null;
    return _true;
}

_bool QLIPProcessor::RegConnProcessor(IProcessor* processor)
{
    if (m_pConnProcessor != _null)
        Log().LogNotice(L"RegConnProcessor, connect processor has exist ");
    return RegisterSingle(m_pConnProcessor, processor);
}

_bool QLIPProcessor::RegDisconnProcessor(IProcessor* processor)
{
    return RegisterSingle(m_pDisconnProcessor, processor);
}

_bool QLIPProcessor::UnRegConnProcessor(IProcessor* processor)
{
    return UnregisterSingle(m_pConnProcessor, processor);
}

_bool QLIPProcessor::UnRegDisconnProcessor(IProcessor* processor)
{
    return UnregisterSingle(m_pDisconnProcessor, processor);
}

_dword QLIPProcessor::AddTimer(QLIPTimerCallback callback, _dword user, _dword interval)
{
    return IsInitialized() ? m_Timers.Add(m_SessionKind, callback, user, interval) : 0;
}

_bool QLIPProcessor::RemoveTimer(_dword id)
{
    return IsInitialized() && m_Timers.Remove(id);
}

void QLIPProcessor::RunTimers()
{
    m_Timers.Run();
}

_bool QLIPProcessor::CopyLocalQLUID(QLUID& qluid)
{
    if (IsQLUIDEmpty(m_LocalQLUID))
        return _false;
    qluid = m_LocalQLUID;
    return _true;
}

_bool QLIPProcessor::ConfigLocalQLUID(const QLUID& qluid)
{
    if (IsQLUIDEmpty(qluid))
        return _false;
    _char text[QLUID_TEXT_SIZE];
    Log().LogInfo(L"ConfigLocalQLUID, QLUID:%s", FormatQLUIDShort(qluid, text));
    m_LocalQLUID = qluid;
    return _true;
}

void QLIPProcessor::SetConnectionQLUID(_dword handle, const QLUID& qluid)
{
    if (IsInitialized())
        m_pMap->SetQLUID(handle, qluid);
}

}
}
