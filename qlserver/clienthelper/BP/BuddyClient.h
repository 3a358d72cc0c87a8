// QLClientHelper1::BuddyClient: the client of the buddy service (protocol
// "BP", server type "MBS"). It logs the user in (the answering buddy master
// becomes its server), keeps the buddy list with each buddy's status and
// buffer, changes it, configures the user's own status, carries buddy data
// (room invitations, their answers, chat text), relays data to any user by
// id or account name, and delivers the user's stored messages. A status
// configuration travels with an opaque handle of the pending table (from
// the framework's request serials), which the server only echoes and which
// ConfigStatus hands the caller. Runs on the thread that pumps the
// framework; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/BP/BuddyTypes.h"
#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

class BuddyClient final : public BaseClient
{
public:
    enum : _dword
    {
        _PROTO_TYPE = 7,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x100000,
        _RELAY_SERVER_TYPE = 0x80,
        _RESULT_MODIFIED = 108020,
        _RESULT_NO_SUCH_USER = 108021,
        _RESULT_RELAY_FAILED = 108061,
        _LOOKUP_SEND_DATA = 3,
        _LOOKUP_ADD_BUDDY = 4,
        _DATA_INVITATION = 1,
        _DATA_ANSWER = 2,
        _DATA_CHAT = 3,
        _MAX_CHAT_CHARACTERS = 255,
        _INVITATION_SIZE = 116,
    };

    BuddyClient();
    ~BuddyClient();

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // Every buddy answer and notice, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // Requests to the current buddy master; each returns the send result.
    // Null texts are empty.
    _bool LoginServer(_dword context, _dword initialStatus);
    _bool AddBuddy(_dword context, _dword buddyID, const _char* name);
    _bool RemoveBuddy(_dword context, _dword buddyID);
    _bool AddToBlackList(_dword context, _dword buddyID);
    _bool RemoveFromBlackList(_dword context, _dword buddyID);
    // From the cached name, or after the account service named the id; 1.
    _dword AddBuddyByName(const _char* accountName);
    // The handle that OnConfigureRes reports with the answer; 0 when nothing
    // was sent. A buffer goes with mask 0x2 only.
    _dword ConfigStatus(_dword mask, _dword status, const void* buffer, _dword length);
    // Logout, and the stored messages' query (0: all) and deletion.
    _bool Logout();
    _bool QueryMessage(_dword messageID);
    _bool DeleteMessage(_dword messageID);

    // Buddy data: two parts of data in one message.
    _bool SendBuddyData(_dword from, _dword to, _dword kind, const void* first, _dword firstLength,
                        const void* second, _dword secondLength);
    _bool InviteToRoom(_dword to, _dword roomID, _dword chatServerID, _dword roomByte, _dword roomValue,
                       const _char* roomName, const _char* password, const void* data, _dword length);
    _bool AnswerInvitation(_dword to, _dword roomID, _dword chatServerID, _dword answer, const void* data,
                           _dword length);
    // The text is cut to 255 characters.
    _bool SendChat(_dword to, const _char* text);
    // Relayed to a relay server by type; by name once the account service
    // named the user.
    _bool SendDataToUser(_dword to, _dword value, const void* data, _dword length);
    _dword SendDataToUserByName(const _char* accountName, _dword value, const void* data, _dword length);

    // The account client's hooks: names of an id arrived; a name lookup of
    // kind (3 or 4) answered with the id or 0.
    void RefreshBuddyNames(_dword buddyID);
    void OnAccountIDResolved(_dword kind, const _char* accountName, _dword accountID);

    Tessik::Array<BuddyInfo>* GetBuddyList() { return &m_Buddies; }
    _dword PendingConfigCount() const { return m_PendingConfigs.Number(); }
    _dword PendingByNameCount() const { return m_PendingAdds.Number() + m_PendingSends.Number(); }

private:
    struct PendingConfig
    {
        _dword m_Handle;
        Tessik::Array<_byte> m_Copy;
    };
    struct PendingAdd
    {
        Tessik::String m_AccountName;
        _dword m_Serial;
    };
    struct PendingSend
    {
        Tessik::String m_AccountName;
        _dword m_Value;
        Tessik::Array<_byte> m_Data;
    };

    // The handler of a message whose length is right.
    void Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleLoginRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleLogoutRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleConfigureRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleModifyRes(const QLFC::QLUID* sender, const _byte* data);

    void HandleBuddyList(const QLFC::QLUID* sender, const _byte* data);
    void HandleBuddyState(const QLFC::QLUID* sender, const _byte* data);
    void ApplyState(BuddyInfo& buddy, _dword mask, _dword status, const _byte* buffer, _dword length);
    _bool TakeCachedNames(BuddyInfo& buddy);
    BuddyInfo* FindBuddy(_dword buddyID);
    void RemoveBuddies(_dword buddyID, _bool blackListOnly);
    void RemoveBuddiesOfType(_dword buddyID, _dword entryType);

    void HandleBuddyData(const QLFC::QLUID* sender, const _byte* data);
    void HandleSendDataToUserReq(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleSendDataToUserRes(const QLFC::QLUID* sender, const _byte* data);

    void HandleSyncMessage(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleQueryMsgRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleDeleteMessageRes(const QLFC::QLUID* sender, const _byte* data);

    Tessik::Array<BuddyInfo> m_Buddies;
    Tessik::Array<PendingAdd> m_PendingAdds;
    Tessik::Array<PendingSend> m_PendingSends;
    Tessik::Array<PendingConfig> m_PendingConfigs;
};

}
