// QLFC::QLIP::QLIPListenAddresses: the addresses the processor listens on, in
// the order they were opened, each once. Not thread-safe: the processor's
// thread owns it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace QLFC
{
namespace QLIP
{

class QLIPListenAddresses
{
public:
    _bool Has(const Tessik::Address& address) const;
    // Appends address; the caller checked that it is not held yet.
    void Add(const Tessik::Address& address);
    // 1 when address was held and is taken out.
    _bool Remove(const Tessik::Address& address);
    _bool IsEmpty() const { return m_Addresses.Number() == 0; }
    void Clear() { m_Addresses.Clear(); }

private:
    _dword IndexOf(const Tessik::Address& address) const;

    Tessik::Array<Tessik::Address> m_Addresses;
};

}
}
