/*
 * Checks the game client from raw message bytes to the user's callback. GameTest starts a
 * framework with a game client and passes messages to its packet processor, and GameUI writes the
 * callbacks that follow as lines of text. The samples pair a message with the line it should
 * produce, so a change to a line's format here must be made in the samples too.
 */
#include "tests/qlserver/Support/GameTestSupport.h"

#include "tests/qlserver/Support/GuardedPages.h"

#include <cstring>

using namespace QLClientHelper1;

void GameUI::OnStartMatch(_dword roomID, _dword chatServerID, _dword senderServerID)
{
    mEvents.push_back(FormatLine(L"StartMatch room=%u chat=%u sender=%u", roomID, chatServerID, senderServerID));
}

void GameUI::OnReportGameResult(_dword low, _dword high, _dword result)
{
    mEvents.push_back(FormatLine(L"Reported game=%u:%u result=%u", high, low, result));
}

void GameUI::OnCancelMatchResult(_dword result, _dword roomID, _dword senderServerID)
{
    mEvents.push_back(FormatLine(L"Cancelled result=%u room=%u sender=%u", result, roomID, senderServerID));
}

void GameUI::OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword senderServerID, _dword low,
                         _dword high, _dword token, const void* endpoint)
{
    _word session = 0;
    // The endpoint is an untyped block: the server address, then a two-byte session directly
    // behind it. Copying avoids relying on its alignment. In the "start game" sample, the Word(12)
    // after the address prints as session=12.
    std::memcpy(&mGameServer, endpoint, sizeof(mGameServer));
    std::memcpy(&session, static_cast<const _byte*>(endpoint) + sizeof(mGameServer), sizeof(session));
    mEvents.push_back(FormatLine(L"StartGame result=%u room=%u chat=%u sender=%u game=%u:%u token=%u session=%u", result,
                           roomID, chatServerID, senderServerID, high, low, token, session));
}

void GameUI::OnUpdateMatchStatus(_dword waiting, _dword roomID, _dword chatServerID, _dword senderServerID)
{
    mEvents.push_back(
        FormatLine(L"MatchStatus waiting=%u room=%u chat=%u sender=%u", waiting, roomID, chatServerID, senderServerID));
}

void GameUI::OnGameServerLoginRes(_dword result, _dword senderServerID)
{
    mEvents.push_back(FormatLine(L"Login result=%u sender=%u", result, senderServerID));
}

void GameUI::OnDispatchGame(const void* gameID, _dword senderServerID, _dword ownerID, const void* data, _dword length,
                            const void* users)
{
    // The ID is eight bytes, but the line shows only its low 32 bits.
    _qword id = 0;
    std::memcpy(&id, gameID, 8);
    std::wstring line = FormatLine(L"Dispatch game=%u sender=%u owner=%u extra=%u", (_dword) id, senderServerID, ownerID,
                             data != _null ? length : 0);
    const Tessik::Array<DispatchedUser>& list = *static_cast<const Tessik::Array<DispatchedUser>*>(users);
    // ValueB prints before ValueA, so a user sent as 1, 2, 5 appears as 2/1/5.
    for (_dword i = 0; i < list.Number(); i++)
        line += FormatLine(L" %u/%u/%u", list[i].m_ValueB, list[i].m_ValueA, list[i].m_Length);
    mEvents.push_back(line);
}

void GameUI::OnPreassignGame(_dword gameNumber, _dword senderServerID, _dword value)
{
    mEvents.push_back(FormatLine(L"Preassign number=%u sender=%u value=%u", gameNumber, senderServerID, value));
}

Message DispatchNotice(_dword gameID)
{
    // The game ID goes low half first, then come the user count 2, owner 66 and three extra bytes.
    // Each user is two values, a length and that many bytes; the second has length 0 to cover a
    // user without data.
    return Message()
        .Header(9, 0)
        .Dword(gameID)
        .Dword(0)
        .Word(2)
        .Dword(66)
        .Dword(3)
        .Byte('x').Byte('y').Byte('z')
        .Dword(1).Dword(2).Dword(5).Byte('a').Byte('b').Byte('c').Byte('d').Byte('e')
        .Dword(3).Dword(4).Dword(0);
}

std::vector<AnswerSample> GameAnswerSamples()
{
    // The sender=7 in these lines is not in the message bytes; it depends on the server the
    // message is delivered from. Only "start match" expects sender=0. In "preassign", value=33
    // comes from the second Header argument, which is 0 in the other samples.
    return {
        { "login", Message().Header(2, 0).Dword(107000), L"Login result=107000 sender=7" },
        { "dispatch", DispatchNotice(500), L"Dispatch game=500 sender=7 owner=66 extra=3 2/1/5 4/3/0" },
        { "start game",
          Message().Header(15, 0).Dword(0).Dword(900).Dword(500).Dword(1).Dword(77).Dword(0x7F000001).Word(1).Word(4000)
              .Word(12).Word(0),
          L"StartGame result=0 room=900 chat=0 sender=7 game=1:500 token=77 session=12" },
        { "start match", Message().Header(20, 0).Dword(900), L"StartMatch room=900 chat=0 sender=0" },
        { "cancel answer", Message().Header(24, 0).Dword(1).Dword(900), L"Cancelled result=1 room=900 sender=7" },
        { "preassign", Message().Header(26, 33).Dword(4), L"Preassign number=4 sender=7 value=33" },
        { "match status", Message().Header(28, 0).Dword(2).Dword(900), L"MatchStatus waiting=2 room=900 chat=0 sender=7" },
    };
}

void GameTest::SetUp()
{
    // Must be set before Start, which decides there whether the framework gets a game client.
    mWithGame = true;
    ClientFrameworkTest::SetUp();
    Start();
    // Start installed mUI; this replaces it, so game callbacks land in mGameUI.
    mFramework->SetUI(&mGameUI);
    ReportServers({ Record(ServerID(0, _MASTER_ID), GameClient::_SERVER_TYPE, 1),
                    Record(ServerID(0, _OTHER_ID), GameClient::_SERVER_TYPE, 1) });
}

void GameTest::Deliver(const Message& message, _dword server)
{
    const QLFC::QLUID sender = ServerID(0, server);
    // The pages live only until Deliver returns, so a receiver that needs the bytes later has to
    // copy them.
    const GuardedPages pages(message.mBytes);
    Packets().OnReceive(&sender, pages.Start(), (_dword) message.mBytes.size(), GameClient::_PROTO_TYPE, 1);
}

// The leading :: selects the free helper, since the plain name would find this member. The helper
// sends through Deliver with its default server.
void GameTest::ExpectLengthChecked(const Message& message)
{
    ::ExpectLengthChecked(message, [this](const Message& m) { Deliver(m); }, mGameUI.mEvents, mLog);
}
