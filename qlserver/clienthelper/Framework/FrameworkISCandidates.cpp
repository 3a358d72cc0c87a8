/*
 * Builds the list of index-server addresses to ping, from the user's list, the ping records or,
 * when both are empty, the built-in default.
 */
#include "qlserver/clienthelper/Framework/FrameworkISCandidates.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"

#include "qlserver/clienthelper/Framework/LobbyDefaults.h"

namespace QLClientHelper1
{

void FrameworkISCandidates::Replace(_dword count, const Tessik::Address* addresses)
{
    m_Addresses.RemoveAll();
    for (_dword i = 0; i < count; i++)
        m_Addresses.Append(addresses[i]);
}

void FrameworkISCandidates::AddPingedOrDefaults()
{
    // Appended behind the user's list without a check for duplicates.
    for (_dword i = 0; i < m_PingRecords.Number(); i++)
        m_Addresses.Append(m_PingRecords[i].m_Address);
    if (m_Addresses.Number() == 0)
        AddDefaults();
}

void FrameworkISCandidates::AddDefaults()
{
    Tessik::INetworkManager* manager = Tessik::GetNetworkManagerSingleton();
    if (manager == _null)
        return;
    const Tessik::String host(_DEFAULT_IS_HOST);
    const _word ports[] = { _DEFAULT_IS_FIRST_PORT, _DEFAULT_IS_SECOND_PORT };
    // One host gives two candidates, port 7788 before port 7789.
    for (_word port : ports)
    {
        Tessik::Address address;
        // The resolver's result is not tested; the address is appended as it stands.
        manager->ResolveAddress(&address, Tessik::Address::_TYPE_TCP, host, port);
        m_Addresses.Append(address);
    }
}

}
