// QLFC::QLIP::QLIP_MapManager: the connection map behind IQLIP_MapManager.
// Three tables share the records: by key (session << 16) + connection (every
// record, in the order added), by QLUID (hashed on its second field, matched
// on all 19 bytes) and by handle (the records without a QLUID yet).
#pragma once

#include "qlserver/clienthelper/QLIP/IQLIP_MapManager.h"

#include "Source/Common/Threads/Lock.h"
#include "Utils/LSHash.h"

namespace QLFC
{
namespace QLIP
{

class QLIP_MapManager final : public IQLIP_MapManager
{
public:
    QLIP_MapManager(_dword maxConnections, _dword growNodes);
    ~QLIP_MapManager();

    QLIP_MapManager(const QLIP_MapManager&) = delete;
    QLIP_MapManager& operator=(const QLIP_MapManager&) = delete;

    void Release() override;
    void Clear() override;
    _dword Add(_dword sessionID, _dword connectionID, const Tessik::Address& announced, const Tessik::Address& remote,
               const Tessik::Address& local, _dword framing) override;
    _bool SetQLUID(_dword handle, const QLUID& id) override;
    _bool Remove(_dword sessionID, _dword connectionID, ConnectionRecord& record) override;
    _dword GetCount() override;
    _bool Get(_dword sessionID, _dword connectionID, ConnectionRecord& record) override;
    _bool FindByQLUID(const QLUID& id, ConnectionRecord& record) override;
    _bool FindByAddress(const Tessik::Address& remote, ConnectionRecord& record) override;
    _bool FindByLocalIP(_dword ip, ConnectionRecord& record) override;
    _bool FindByHandle(_dword handle, ConnectionRecord& record) override;
    void Sync() override;

private:
    typedef Utils::LSHash<ConnectionRecord*> Table;

    static _dword KeyOf(_dword sessionID, _dword connectionID);
    ConnectionRecord* FindRecord(_dword sessionID, _dword connectionID) const;
    Table::Iterator FindQLUIDNode(const QLUID& id) const;
    template <typename Match>
    ConnectionRecord* FindFirst(const Match& match) const;
    _dword NextHandle();
    void Unlink(ConnectionRecord* record);
    void FreeRecords();
    static _bool Copy(const ConnectionRecord* found, ConnectionRecord& record);

    Table m_ByQLUID;
    Table m_ByKey;
    Table m_ByHandle;
    Tessik::CriticalSection m_Lock;
    _dword m_LastHandle;
};

}
}
