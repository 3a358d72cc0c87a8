/*
 * Keeps a table indexed by each processor's own type byte, and two single places beside it, all as
 * plain pointers that are stored and cleared but never deleted here. Registering a type overwrites
 * the slot, while the two places refuse a newcomer until their holder leaves. Removal compares
 * pointers first, so a processor that was replaced cannot clear its successor.
 */
#include "qlserver/clienthelper/QLIP/QLIPRegisteredProcessors.h"

namespace QLFC
{
namespace QLIP
{

// The empty initializer of m_Protocols sets all 256 slots to null, which the lookups and occupancy
// tests rely on.
QLIPRegisteredProcessors::QLIPRegisteredProcessors() : m_Protocols(), m_pConnect(_null), m_pDisconnect(_null)
{
}

_bool QLIPRegisteredProcessors::RegisterProtocol(IProcessor* processor, IQLLog& log)
{
    if (processor == _null)
        return _false;
    const _byte type = processor->GetProcessorType();
    // Only occupancy is tested, so registering the same processor twice warns as well.
    if (m_Protocols[type] != _null)
        log.LogWarning(L"RegProtoProcessor, processor exist, use the new processor instead of the old processor, "
                       L"Type = %d",
                       (int) type);
    m_Protocols[type] = processor;
    return _true;
}

_bool QLIPRegisteredProcessors::UnregisterProtocol(IProcessor* processor, IQLLog& log)
{
    if (processor == _null)
        return _false;
    const _byte type = processor->GetProcessorType();
    // If B replaced A for type 4, unregistering A finds B in the slot, returns 0 and leaves B
    // registered.
    if (m_Protocols[type] != processor)
    {
        log.LogError(L"UnRegProtoProcessor, Register Processor not exist, type = %d", (int) type);
        return _false;
    }
    m_Protocols[type] = _null;
    return _true;
}

_bool QLIPRegisteredProcessors::TakePlace(IProcessor*& place, IProcessor* processor)
{
    if (processor == _null || place != _null)
        return _false;
    place = processor;
    return _true;
}

_bool QLIPRegisteredProcessors::LeavePlace(IProcessor*& place, IProcessor* processor)
{
    if (processor == _null || place != processor)
        return _false;
    place = _null;
    return _true;
}

_bool QLIPRegisteredProcessors::RegisterConnect(IProcessor* processor, IQLLog& log)
{
    if (m_pConnect != _null)
        log.LogNotice(L"RegConnProcessor, connect processor has exist ");
    return TakePlace(m_pConnect, processor);
}

_bool QLIPRegisteredProcessors::RegisterDisconnect(IProcessor* processor)
{
    return TakePlace(m_pDisconnect, processor);
}

_bool QLIPRegisteredProcessors::UnregisterConnect(IProcessor* processor)
{
    return LeavePlace(m_pConnect, processor);
}

_bool QLIPRegisteredProcessors::UnregisterDisconnect(IProcessor* processor)
{
    return LeavePlace(m_pDisconnect, processor);
}

IProcessor* QLIPRegisteredProcessors::ProtocolOf(_byte type, _bool fallback) const
{
    IProcessor* processor = m_Protocols[type];
    // With only types 0 and 5 registered, type 7 yields the type-0 processor when fallback is set
    // and null when it is not.
    return processor == _null && fallback ? m_Protocols[0] : processor;
}

}
}
