// The processor's life: creation, initialisation, the session it owns, the
// registered processors, the timers and the local QLUID.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Common/Diagnostics/Trace.h"

namespace QLFC
{
namespace QLIP
{

// The caller ends the object's life through Release, which deletes it, so it must not delete the
// pointer itself as well.
IQLIP* CreateQLIPProcessor(_dword remoteSessionID)
{
    return new QLIPProcessor(remoteSessionID);
}

QLIPProcessor::QLIPProcessor(_dword remoteSessionID)
    : m_pMap(_null), m_pLog(&m_NullLog), m_NullLog(), m_Registered(), m_UseProxy(0), m_Network(), m_InstanceValue(0),
      m_CreatedCount(0), m_DeletedCount(0), m_LocalQLUID(), m_QLIPStatus(QLIP_UNINITED),
      m_RemoteSessionID(remoteSessionID), m_Pending(), m_Timers(), m_MaxConnections(QLIP_DEFAULT_MAX_CONNECTIONS),
      m_ListenAddresses(), m_Proxies()
{
}

QLIPProcessor::~QLIPProcessor()
{
    if (IsInitialized())
        Uninitialize();
}

_dword QLIPProcessor::Release()
{
    // The value is copied out first because the member is gone once the object deletes itself.
    const _dword value = m_InstanceValue;
    delete this;
    return value;
}

_bool QLIPProcessor::Initialize(IQLLog* log, _dword initType, _dword sessionID, _dword maxConnections)
{
    TESSIK_ASSERT( QLIP_UNINITED == m_QLIPStatus );
    TESSIK_ASSERT( 0 != initType );
    // A repeated call succeeds without applying its arguments: the running session, log and
    // connection limit stay as they were.
    if (IsInitialized())
        return _true;
    m_MaxConnections = maxConnections;
    // If the session can't be opened, the status stays QLIP_UNINITED and no map is created, so
    // Initialize can be called again.
    if (!m_Network.Open(initType, sessionID, maxConnections))
        return _false;
    m_pMap = CreateQLIPMapManager(maxConnections);
    // A null log is replaced by the silent member, which lets Log() be used without a null check.
    m_pLog = log != _null ? log : &m_NullLog;
    m_pLog->SetPrefix(L"[NK]");
    m_Network.DeliverTo(this);
    m_QLIPStatus = QLIP_INITED;
    return _true;
}

void QLIPProcessor::Uninitialize()
{
    // The session closes before the map is released and the log is swapped, so whatever the close
    // raises still finds both in place.
    m_Network.Close();
    if (m_pMap != _null)
        m_pMap->Release();
    m_pMap = _null;
    m_Network.ReleaseManager();
    m_LocalQLUID = QLUID();
    // Waiting requests are discarded here without a result being reported from this step.
    m_Pending.Clear();
    m_ListenAddresses.Clear();
    m_Timers.Clear();
    m_Proxies.Clear();
    m_QLIPStatus = QLIP_UNINITED;
    m_pLog = &m_NullLog;
}

_bool QLIPProcessor::RegProtoProcessor(IProcessor* processor)
{
    // Registration needs no initialised processor, and Uninitialize does not clear the registered
    // set.
    return m_Registered.RegisterProtocol(processor, Log());
}

_bool QLIPProcessor::UnRegProtoProcessor(IProcessor* processor)
{
    return m_Registered.UnregisterProtocol(processor, Log());
}

_bool QLIPProcessor::RegConnProcessor(IProcessor* processor)
{
    return m_Registered.RegisterConnect(processor, Log());
}

_bool QLIPProcessor::RegDisconnProcessor(IProcessor* processor)
{
    return m_Registered.RegisterDisconnect(processor);
}

_bool QLIPProcessor::UnRegConnProcessor(IProcessor* processor)
{
    return m_Registered.UnregisterConnect(processor);
}

_bool QLIPProcessor::UnRegDisconnProcessor(IProcessor* processor)
{
    return m_Registered.UnregisterDisconnect(processor);
}

_dword QLIPProcessor::AddTimer(QLIPTimerCallback callback, _dword user, _dword interval)
{
    return IsInitialized() ? m_Timers.Add(m_Network.Kind(), callback, user, interval) : 0;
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
    // On failure the caller's qluid is left untouched.
    if (IsQLUIDEmpty(m_LocalQLUID))
        return _false;
    qluid = m_LocalQLUID;
    return _true;
}

_bool QLIPProcessor::ConfigLocalQLUID(const QLUID& qluid)
{
    // An empty QLUID is refused and the former one stays, since empty is how CopyLocalQLUID
    // recognises that none is configured.
    if (IsQLUIDEmpty(qluid))
        return _false;
    _char text[QLUID_TEXT_SIZE];
    Log().LogInfo(L"ConfigLocalQLUID, QLUID:%s", FormatQLUIDShort(qluid, text));
    m_LocalQLUID = qluid;
    return _true;
}

void QLIPProcessor::SetConnectionQLUID(_dword handle, const QLUID& qluid)
{
    // The map pointer is null outside the initialised state, so this check guards the call.
    if (IsInitialized())
        m_pMap->SetQLUID(handle, qluid);
}

}
}
