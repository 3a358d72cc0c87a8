// Test support of the buddy client's tests: a framework on the fakes with its
// buddy client, a buddy master and a relay server in its server table, the
// user's buddy callbacks recorded as text, and messages delivered so that
// they end at a no-access page.
#pragma once

#include "tests/qlserver/Support/ChatTestSupport.h"
#include "tests/qlserver/Support/FrameworkFixture.h"

#include <string>
#include <vector>

// The buddy callbacks, each as one line, for example
// "Login ctx=9 result=0 server=5".
class BuddyUI : public QLClientHelper1::IClientUI
{
public:
    void OnRemoveBuddyRes(_dword context, _dword result, _dword buddyID, _dword zero) override;
    void OnAddBuddyRes(_dword context, _dword result, _dword buddyID, _dword zero) override;
    void OnBuddyListRecv(_dword syncType, _dword total, const void* buddies) override;
    void OnBuddyStateNotice(_dword buddyID, _dword changeMask, _dword statusFlags, const void* buffer,
                            _dword length) override;
    void OnConfigureRes(_dword context, _dword result) override;
    void OnLoginServerRes(_dword context, _dword result, _dword serverID) override;
    void OnBuddyInviteToRoom(_dword roomID, _dword chatServerID, _dword from, _dword roomValue, const _char* roomName,
                             _dword roomByte, const _char* password, const void* data, _dword length) override;
    void OnBuddyInviteAnswer(_dword roomID, _dword chatServerID, _dword from, _dword answer, const void* data,
                             _dword length) override;
    void OnBuddyChat(_dword from, const _char* text) override;
    void OnSendDataToUserRes(_dword result, _dword userID) override;
    void OnSendDataToUserReq(_dword from, _dword value, const void* data, _dword length) override;
    void OnSyncMessage(const void* headers) override;
    void OnQueryMsgRes(_dword messageID, _dword messageType, _dword value1, _dword value2, const _char* sender,
                       const _char* second, const _char* title, const _char* fourth, _dword value,
                       const void* items) override;
    void OnDeleteMessageRes(_dword result, _dword messageID, _dword one) override;

    std::vector<std::wstring> mEvents;
};

class BuddyTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        _MASTER_ID = 5,
        _RELAY_ID = 6,
    };

    void SetUp() override;

    // Delivers the message as a buddy packet from the buddy master, ending
    // at a no-access page.
    void Deliver(const Message& message);
    // Delivers the message as an answer of the account service from its
    // server (3).
    void DeliverFromAccounts(const Message& message);
    // Delivers that answer after forgetting what was sent and reported:
    // it must send nothing and report only event.
    void ExpectOnlyReported(const Message& answer, const std::wstring& event);
    // Delivers it one byte short and one byte long: each writes the length
    // line and reaches no callback.
    void ExpectLengthChecked(const Message& message);
    // The account names that the framework's cache knows.
    void CacheName(_dword accountID, const wchar_t* name);

    QLClientHelper1::BuddyClient& Client() { return *mBuddyClient; }

    BuddyUI mBuddyUI;
};

// A buddy list notice of the entries {id, type}.
Message BuddyList(_word total, _byte syncType, const std::vector<std::pair<_dword, _byte>>& entries);
// A status notice with its buffer.
Message BuddyState(_dword buddyID, _dword mask, _dword status, const std::vector<_byte>& buffer = {});
// An invitation (kind 1) or its answer (kind 2) from user 44 with the extra
// bytes after its record.
Message BuddyInvitation(_dword kind, const char* extra);
// A chat line "hi" from user 44.
Message BuddyChatLine();
// Relayed data "abc" (value 17) from user 44.
Message RelayedData();
// A stored message of type 3: the sender "Al", the title "Mi" and the value
// 1234 after the fixed part.
Message StoredValueMessage();
// A stored message of type 1 whose content is an item list of itemCount
// (one item is present: id 31 without units, text 1 "Axe", user "Bo").
Message StoredItemMessage(_dword itemCount);
// Two message headers, the first titled "Hi".
Message MessageHeaders();
// One valid answer or notice of each op that the buddy client receives.
std::vector<AnswerSample> BuddyAnswerSamples();
