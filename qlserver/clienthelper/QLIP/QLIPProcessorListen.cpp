// Listening for incoming connects: the listen addresses and their hosting.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Network/Sockets/AddressText.h"

namespace QLFC
{
namespace QLIP
{

_dword QLIPProcessor::ListenIndex(const Tessik::Address& address) const
{
    for (_dword i = 0; i < m_ListenAddresses.Number(); i++)
        if (m_ListenAddresses[i] == address)
            return i;
    return Tessik::Array<Tessik::Address>::_INDEX_NONE;
}

// Hosts address in the listen group unless the session hosts it already.
_bool QLIPProcessor::HostListenAddress(const Tessik::Address& address)
{
    _dword group = 0;
    if (m_Network.Session()->IsHosting(address, group))
    {
        Log().LogInfo(L"Listen, Port has Opened:%s", Tessik::AddressText::WithScheme(address).Text());
        return _true;
    }
    if (!m_Network.Session()->Host(address, QLIP_LISTEN_GROUP))
    {
        Log().LogError(L"Listen, Opened Port False :%s", Tessik::AddressText::WithScheme(address).Text());
        return _false;
    }
    Log().LogInfo(L"Listen, Listen Port:%s", Tessik::AddressText::WithScheme(address).Text());
    return _true;
}

_bool QLIPProcessor::Listen(const Tessik::Address& address)
{
    if (!IsInitialized())
        return _false;
    if (ListenIndex(address) != Tessik::Array<Tessik::Address>::_INDEX_NONE)
    {
        m_QLIPStatus = QLIP_LISTENING;
        Log().LogInfo(L"Listen, The port(%s) has been opened in this QLIPProcess.",
                      Tessik::AddressText::WithScheme(address).Text());
        return _true;
    }
    if (!HostListenAddress(address))
        return _false;
    m_ListenAddresses.Append(address);
    m_QLIPStatus = QLIP_LISTENING;
    return _true;
}

_bool QLIPProcessor::CloseListen(const Tessik::Address& address)
{
    const _dword index = IsInitialized() ? ListenIndex(address) : Tessik::Array<Tessik::Address>::_INDEX_NONE;
    if (index == Tessik::Array<Tessik::Address>::_INDEX_NONE)
        return _false;
    m_Network.Session()->StopHostAddress(address);
    m_ListenAddresses.Remove(index);
    Log().LogInfo(L"[QLIP][CloseListen] Close Listen Port:%s", Tessik::AddressText::WithScheme(address).Text());
    if (m_ListenAddresses.Number() == 0)
        m_QLIPStatus = QLIP_INITED;
    return _true;
}

}
}
