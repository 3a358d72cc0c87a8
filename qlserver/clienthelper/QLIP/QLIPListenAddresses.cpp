/*
 * Keeps a plain list of addresses and finds entries by comparing them one after another. Has and
 * Remove share that search, while Add appends without it, so a caller has to ask Has first to keep
 * entries unique.
 */
#include "qlserver/clienthelper/QLIP/QLIPListenAddresses.h"

namespace QLFC
{
namespace QLIP
{

_dword QLIPListenAddresses::IndexOf(const Tessik::Address& address) const
{
    for (_dword i = 0; i < m_Addresses.Number(); i++)
        if (m_Addresses[i] == address)
            return i;
    return Tessik::Array<Tessik::Address>::_INDEX_NONE;
}

_bool QLIPListenAddresses::Has(const Tessik::Address& address) const
{
    return IndexOf(address) != Tessik::Array<Tessik::Address>::_INDEX_NONE;
}

void QLIPListenAddresses::Add(const Tessik::Address& address)
{
    m_Addresses.Append(address);
}

_bool QLIPListenAddresses::Remove(const Tessik::Address& address)
{
    const _dword index = IndexOf(address);
    // An unknown address leaves the list untouched.
    if (index == Tessik::Array<Tessik::Address>::_INDEX_NONE)
        return _false;
    m_Addresses.Remove(index);
    return _true;
}

}
}
