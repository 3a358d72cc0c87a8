// Test support of the chat client's tests: a framework on the fakes with its
// chat client, a chat master and two chat servers in its server table, the
// user's chat callbacks recorded as text, messages written byte by byte and
// delivered so that they end at a no-access page.
#pragma once

#include "tests/qlserver/Support/FrameworkFixture.h"
#include "tests/qlserver/Support/QLTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// The chat callbacks, each as one line, for example
// "JoinRoom ctx=5 result=106010 room=900 name=Hall server=7".
class ChatUI : public QLClientHelper1::IClientUI
{
public:
    void OnAllAreaRecv(const void* root, _dword context) override;
    void OnGetAreaListResult(_dword zero, const void* areas, _dword areaID) override;
    void OnGetRoomListResult(_dword zero, _dword areaID, _dword roomCount, const void* rooms, _dword roomType) override;
    void OnUserListRecv(_dword roomID, _dword zero, _dword syncType, const void* users) override;
    void OnCreateRoomResult(_dword context, _dword result, const void* room) override;
    void OnJoinRoomResult(_dword context, _dword result, const void* room) override;
    void OnChat(_dword dataType, _dword roomID, _dword zero, _dword to, _dword from, const _char* text) override;
    void OnRecvData(_dword dataType, _dword roomID, _dword senderServerID, _dword to, _dword from, const void* data,
                    _dword length) override;
    void OnRecvMsgRes(_dword result, _dword dataType, _dword roomID, _dword to) override;
    void OnInvitedToRoom(_dword roomID, _dword senderServerID, _dword from, const _char* roomName, _dword invitedRoomID,
                         _dword chatServerID, _dword passwordFlag, const _char* password, _dword roomType,
                         const void* data, _dword length) override;
    void OnInviteUserReturn(_dword roomID, _dword senderServerID, _dword from, _dword answer, _dword answerRoomID,
                            _dword zero, const void* data, _dword length) override;
    void OnQuitRoom(_dword context, _dword result, _dword roomID, const void* room) override;
    void OnSetRoomInfoResult(_dword context, _dword result, _dword roomID, _dword zero) override;
    void OnRecvSetRoomInfo(_dword roomID, _dword zero, const void* settings) override;
    void OnUserInfoRecv(_dword context, _dword result, _dword roomID, _dword zero, const void* info,
                        const void* buffer, _dword length) override;
    void OnRoomInfoRecv(_dword context, _dword result, _dword roomID, _dword senderServerID, const void* room,
                        const void* buffer, _dword length) override;
    void OnUserInfoChanged(_dword roomID, _dword zero, _dword userID, const void* settings) override;
    void OnRecvStartGame(_dword roomID, _dword zero, const void* command) override;
    void OnRecvRoomCmd10(_dword roomID, const void* leaderBoard) override;
    void OnInterestUser(_dword senderServerID, _dword roomID, _dword interest) override;
    void OnKillUserResult(_dword context, _dword result, _dword roomID, _dword zero) override;
    void OnRecvKillUser(_dword roomID, _dword zero, _dword zero2, const void* room) override;
    void OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword senderServerID, _dword gameIDLow,
                     _dword gameIDHigh, _dword token, const void* endpoint) override;
    void OnQueryBanWordRes(_dword listKind, _dword time, _dword flag, const void* words) override;

    std::vector<std::wstring> mEvents;
};

// A message as the servers write it.
class Message
{
public:
    Message& Byte(_byte value);
    Message& Word(_word value);
    Message& Dword(_dword value);
    // A header {op, version 1, 0, context}.
    Message& Header(_byte op, _dword context);
    // characters units of text, zero-filled after it.
    Message& Text(const wchar_t* text, size_t characters);
    // The text's units without a terminator.
    Message& Units(const wchar_t* text);
    Message& Zeros(size_t count);
    // A 96-byte room record.
    Message& Room(_dword roomID, const wchar_t* name, _dword areaID, _dword roomType, _dword status, _dword serverID);
    // Writes value at offset (already written).
    Message& Patch(size_t offset, _dword value);

    std::vector<_byte> mBytes;
};

// Hands deliver the message one byte short and one byte long: each must write
// one length line to log and add nothing to events, the recorded callbacks.
void ExpectLengthChecked(const Message& message, const std::function<void(const Message&)>& deliver,
                         std::vector<std::wstring>& events, RecordingLinkLog& log);

// A valid answer and the one callback line it makes.
struct AnswerSample
{
    const char* mName;
    Message mMessage;
    const wchar_t* mEvent;
};

// One valid message of each op that the chat client receives, for the room
// 900 on chat server 7 that ChatTest's Join makes.
std::vector<Message> ChatAnswerSamples();

class ChatTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        _MASTER_ID = 2,
        _SERVER_A = 7,
        _SERVER_B = 8,
    };

    void SetUp() override;

    // Delivers the message as a chat packet from a chat server, ending at a
    // no-access page.
    void Deliver(const Message& message, _dword server = _SERVER_A);
    // Delivers it one byte short and one byte long: each writes the length
    // line and reaches no callback.
    void ExpectLengthChecked(const Message& message);
    // Joins room on a chat server through the framework (context 1).
    void Join(_dword roomID, _dword server, const wchar_t* name = L"Hall");
    // The context field of the last relayed request.
    _dword LastContext() const;

    QLClientHelper1::ChatClient& Client() { return *mChatClient; }

    ChatUI mChatUI;
};
