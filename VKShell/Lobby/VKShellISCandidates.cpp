/*
 * Builds the ordered list of index servers for the lobby framework from one of two sources.
 * Developer addresses, when present, are copied as they are and exclude everything else; otherwise
 * the two default ports come first and the cached list fills the remaining slots.
 */
#include "VKShell/Lobby/VKShellISCandidates.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellISList.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Framework/LobbyDefaults.h"

namespace VKShellISCandidates
{

namespace
{

// text parsed as a TCP address; its type is TCP whatever its prefix says.
Tessik::Address TCPAddress(Tessik::INetworkManager& network, const Tessik::String& text)
{
    Tessik::Address address = {};
    network.ParseAddress(&address, Tessik::Address::_TYPE_TCP, text);
    address.mType = Tessik::Address::_TYPE_TCP;
    return address;
}

Tessik::String DefaultAddressText(_dword port)
{
    Tessik::String text;
    text.Format(L"%s:%d", QLClientHelper1::_DEFAULT_IS_HOST, port);
    return text;
}

}

_dword Collect(const VKShellContext& context, Tessik::Address (&list)[_MAX_CANDIDATES])
{
    Tessik::INetworkManager* network = Tessik::GetNetworkManagerSingleton();
    if (network == _null)
        return 0;
    _dword count = 0;
    if (context.mISAddresses.Number() != 0)
    {
        // Addresses beyond the 64 slots are dropped without notice.
        for (_dword i = 0; i < context.mISAddresses.Number() && count < _MAX_CANDIDATES; i++)
            list[count++] = context.mISAddresses[i];
        return count;
    }
    // The defaults take two slots, leaving 62 for cached lines; three cached lines make five
    // candidates.
    list[count++] = TCPAddress(*network, DefaultAddressText(_DEFAULT_PORT));
    list[count++] = TCPAddress(*network, DefaultAddressText(_SECOND_DEFAULT_PORT));
    Tessik::Array<Tessik::String> cached;
    VKShellISList::LoadAddresses(cached);
    for (_dword i = 0; i < cached.Number() && count < _MAX_CANDIDATES; i++)
        list[count++] = TCPAddress(*network, cached[i]);
    return count;
}

}
