// Listening for incoming connects: the listen addresses and their hosting.
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

#include "Source/Network/Sockets/AddressText.h"

namespace QLFC
{
namespace QLIP
{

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

// An address already in m_ListenAddresses is not hosted a second time; the call only sets the
// status and succeeds.
_bool QLIPProcessor::Listen(const Tessik::Address& address)
{
    if (!IsInitialized())
        return _false;
    if (m_ListenAddresses.Has(address))
    {
        m_QLIPStatus = QLIP_LISTENING;
        Log().LogInfo(L"Listen, The port(%s) has been opened in this QLIPProcess.",
                      Tessik::AddressText::WithScheme(address).Text());
        return _true;
    }
    if (!HostListenAddress(address))
        return _false;
    // The address is listed only after hosting succeeded, so a failed Listen leaves both the list
    // and the status as they were.
    m_ListenAddresses.Add(address);
    m_QLIPStatus = QLIP_LISTENING;
    return _true;
}

// Removal from the list doubles as the check: an address that Listen did not add returns false and
// the session is not asked to stop anything.
_bool QLIPProcessor::CloseListen(const Tessik::Address& address)
{
    if (!IsInitialized() || !m_ListenAddresses.Remove(address))
        return _false;
    m_Network.Session()->StopHostAddress(address);
    Log().LogInfo(L"[QLIP][CloseListen] Close Listen Port:%s", Tessik::AddressText::WithScheme(address).Text());
    // The status falls back only with the last address. With two listed, closing the first leaves
    // QLIP_LISTENING and closing the second sets QLIP_INITED.
    if (m_ListenAddresses.IsEmpty())
        m_QLIPStatus = QLIP_INITED;
    return _true;
}

}
}
