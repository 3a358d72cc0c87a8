// QLFC::QLIP::QLIPPendingConnects: the connect requests waiting for their
// answer, keyed by a request cookie. The cookie is a counter value that skips
// 0 and every live cookie: it names a record only while the record exists,
// and it is only ever looked up, never taken for an address. A record also
// names the session and connection that its connect opened, so an answer is
// matched to the connection it arrived on. Not thread-safe: the processor's
// thread owns it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/LSHash.h"

#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLFC
{
namespace QLIP
{

struct PendingConnect
{
    Tessik::Address m_Target;
    QLIPConnectCallback m_Callback;   // null: the processor of m_ProcessorType hears the result
    _dword m_User;
    _byte m_ConnectType;
    _byte m_ProcessorType;
    _byte m_Reserved;
    _dword m_ConnectionID;
    _dword m_SessionID;
};

class QLIPPendingConnects
{
public:
    QLIPPendingConnects();

    // Keeps record under a new cookie and returns it; 0 when no node can be had.
    _dword Add(const PendingConnect& record);
    // Records the connection a connect opened.
    void SetConnection(_dword cookie, _dword sessionID, _dword connectionID);
    // The record of cookie, when it belongs to that session and connection;
    // Take also removes it.
    _bool Find(_dword cookie, _dword sessionID, _dword connectionID, PendingConnect& record) const;
    _bool Take(_dword cookie, _dword sessionID, _dword connectionID, PendingConnect& record);
    // Removes the record of cookie whatever its connection.
    void Drop(_dword cookie);
    // Removes the record that belongs to that session and connection.
    _bool TakeByConnection(_dword sessionID, _dword connectionID, PendingConnect& record);
    void Clear() { m_Records.Clear(); }
    _dword Number() const { return m_Records.Number(); }

private:
    typedef Utils::LSHash<PendingConnect> Table;

    Table::Iterator FindOf(_dword cookie, _dword sessionID, _dword connectionID) const;
    _dword NextCookie();

    Table m_Records;
    _dword m_LastCookie;
};

}
}
