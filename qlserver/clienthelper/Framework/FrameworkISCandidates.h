// QLClientHelper1::FrameworkISCandidates: the index servers that the framework
// pings to choose one when its link has no index-server address: the list its
// user sets, else the addresses of the held ping records, else the default
// index server on its two ports. Also keeps the index-server address its
// user fixed. Runs on the thread that pumps the framework; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace QLClientHelper1
{

class FrameworkISCandidates
{
public:
    FrameworkISCandidates() : m_Fixed(), m_Addresses(), m_PingRecords() {}

    // The user's list in place of the candidates.
    void Replace(_dword count, const Tessik::Address* addresses);
    void SetFixed(const Tessik::Address& address) { m_Fixed = address; }
    // Once the link is set up: the addresses of the ping records join the
    // candidates; with none at all, the default index server's two ports
    // (resolved through the published network manager, nothing without one).
    void AddPingedOrDefaults();

    const Tessik::Array<Tessik::Address>& Addresses() const { return m_Addresses; }
    const Tessik::Array<ISPingRecord>& PingRecords() const { return m_PingRecords; }

private:
    void AddDefaults();

    Tessik::Address m_Fixed;
    Tessik::Array<Tessik::Address> m_Addresses;
    Tessik::Array<ISPingRecord> m_PingRecords;
};

}
