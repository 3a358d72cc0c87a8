// Test support of the game (match) client's tests: the match callbacks, each
// as one line, for example "StartMatch room=100 chat=7 sender=9", beside the
// chat callbacks of ChatUI in the same list; a framework on the fakes with
// two match servers in its server table; and answers as a server writes them.
#pragma once

#include "tests/qlserver/Support/ChatTestSupport.h"
#include "tests/qlserver/Support/FrameworkFixture.h"

#include "qlserver/clienthelper/MP/GameClient.h"

class GameUI : public ChatUI
{
public:
    void OnStartMatch(_dword roomID, _dword chatServerID, _dword senderServerID) override;
    void OnReportGameResult(_dword low, _dword high, _dword result) override;
    void OnCancelMatchResult(_dword result, _dword roomID, _dword senderServerID) override;
    // The game server's address and session are kept as well.
    void OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword senderServerID, _dword low,
                     _dword high, _dword token, const void* endpoint) override;
    void OnUpdateMatchStatus(_dword waiting, _dword roomID, _dword chatServerID, _dword senderServerID) override;
    void OnGameServerLoginRes(_dword result, _dword senderServerID) override;
    void OnDispatchGame(const void* gameID, _dword senderServerID, _dword ownerID, const void* data, _dword length,
                        const void* users) override;
    void OnPreassignGame(_dword gameNumber, _dword senderServerID, _dword value) override;

    Tessik::Address mGameServer = Tessik::Address();
};

// A dispatch of the game from owner 66: 3 bytes of extra data, then two
// users with data lengths 5 and 0.
Message DispatchNotice(_dword gameID);
// One valid answer or notice of each op that the game client receives
// from the match master.
std::vector<AnswerSample> GameAnswerSamples();

class GameTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        _MASTER_ID = 7,
        _OTHER_ID = 8,
    };

    void SetUp() override;
    // Delivers the message as a match packet from the server, ending at a
    // no-access page.
    void Deliver(const Message& message, _dword server = _MASTER_ID);
    // Delivers it one byte short and one byte long: each writes the length
    // line and reaches no callback.
    void ExpectLengthChecked(const Message& message);

    GameUI mGameUI;
};
