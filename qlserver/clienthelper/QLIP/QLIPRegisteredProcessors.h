// QLFC::QLIP::QLIPRegisteredProcessors: the protocol processors that took a
// service type (type 0 takes every type without a processor of its own), and
// the one processor told of connect results and the one told of lost
// connections. A newer processor of a type replaces the older one; the connect
// and disconnect places take one processor each, until it leaves. Not
// thread-safe: the processor's thread owns it.
#pragma once

#include "Common/TessikTypes.h"
#include "Utils/IQLLog.h"

#include "qlserver/clienthelper/QLIP/IProcessor.h"

namespace QLFC
{
namespace QLIP
{

class QLIPRegisteredProcessors
{
public:
    QLIPRegisteredProcessors();

    // 0 for a null processor; a processor that replaces another gets a
    // warning line.
    _bool RegisterProtocol(IProcessor* processor, IQLLog& log);
    // 0 with an error line when processor does not hold its type.
    _bool UnregisterProtocol(IProcessor* processor, IQLLog& log);
    // 0 for a null processor or a taken place; a taken connect place gets a
    // notice line first.
    _bool RegisterConnect(IProcessor* processor, IQLLog& log);
    _bool RegisterDisconnect(IProcessor* processor);
    // 0 unless processor holds the place.
    _bool UnregisterConnect(IProcessor* processor);
    _bool UnregisterDisconnect(IProcessor* processor);

    // The processor of type, or the type-0 one when fallback is set and type
    // has none; null when none.
    IProcessor* ProtocolOf(_byte type, _bool fallback) const;
    // The processors told of connect results and of lost connections; null
    // when none.
    IProcessor* Connect() const { return m_pConnect; }
    IProcessor* Disconnect() const { return m_pDisconnect; }

private:
    static _bool TakePlace(IProcessor*& place, IProcessor* processor);
    static _bool LeavePlace(IProcessor*& place, IProcessor* processor);

    IProcessor* m_Protocols[256];
    IProcessor* m_pConnect;
    IProcessor* m_pDisconnect;
};

}
}
