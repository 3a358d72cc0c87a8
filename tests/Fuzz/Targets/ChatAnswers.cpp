// The chat service's answers and notices as the framework's processor hands
// them to the chat client, from a chat server: area and room lists, creates,
// joins and quits, member lists, room data, chat text, invitations, room
// commands, member and room information and the profanity list. The client
// runs on the chat tests' fixture and has joined room 900 on that server.
#include "CP/ChatTestSupport.h"

#include "Engine/FuzzTarget.h"

#include "clienthelper/CP/ChatClient.h"

using namespace QLClientHelper1;

namespace
{

const _dword _ROOM = 900;

// An array whose offset points inside its own header: the array asserts,
// then the message is refused.
const wchar_t* const sExpectedAssertions[] = { L"mOffset >= sizeof( *this )", _null };

// The chat tests' fixture, set up once and kept for every input.
class ChatAnswers : public ChatTest
{
public:
    void Start()
    {
        SetUp();
        Join(_ROOM, _SERVER_A);
    }
    // Hands the message to the clients; the lines they wrote to the
    // framework's log are counted.
    void Receive(const _byte* data, _dword length)
    {
        const QLFC::QLUID sender = ServerID(0, _SERVER_A);
        Packets().OnReceive(&sender, data, length, ChatClient::_PROTO_TYPE, 1);
        for (const std::wstring& line : mLog.mLines)
            Fuzz::CountLine(line.c_str());
        mLog.mLines.clear();
        mChatUI.mEvents.clear();
        mLink->mCalls.clear();
        mLink->mSent.clear();
    }
    void TestBody() override {}
};

ChatAnswers* sFixture = _null;

void SetUp()
{
    sFixture = new ChatAnswers();
    sFixture->Start();
}

std::string Run(const _byte* data, _dword length)
{
    sFixture->Receive(data, length);
    return length > 0 ? "operation " + std::to_string(data[0] < 44 ? data[0] : 44) : "empty";
}

Fuzz::Bytes Of(const Message& message)
{
    return Fuzz::Bytes(message.mBytes.begin(), message.mBytes.end());
}

// The answers of the chat client's tests, one of each kind.
void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    const Message answers[] = {
        Message().Header(3, 0).Dword(1).Dword(1).Dword(1).Dword(2).Dword(3),
        Message().Header(4, 0).Dword(0).Dword(1).Dword(1).Dword(1).Dword(8).Room(901, L"A", 1, 1, 0, 7),
        Message().Header(9, 0).Dword(106000).Dword(5).Dword(7),
        Message().Header(11, 0).Dword(5).Dword(106010).Dword(7).Room(5, L"B", 1, 1, 0, 7),
        Message().Header(22, 0).Dword(0).Dword(_ROOM),
        Message().Header(32, 0).Byte(1).Dword(_ROOM).Dword(1).Dword(8).Dword(42).Zeros(20).Byte(2).Byte(2).Dword(1)
            .Units(L"n").Units(L"u").Byte(9),
        Message().Header(37, 4).Dword(0),
        Message().Header(12, 0).Dword(1).Dword(2).Dword(1).Dword(_ROOM).Word(4).Units(L"hi"),
        Message().Header(13, 0).Dword(106021).Dword(1).Dword(_ROOM).Dword(3),
        Message().Header(20, 0).Dword(3).Byte(7).Dword(_ROOM).Dword(4).Dword(1),
        Message().Header(20, 0).Dword(42).Byte(8).Dword(_ROOM).Dword(19).Byte(2).Dword(8).Zeros(14),
        Message().Header(21, 0).Dword(0).Byte(1).Dword(_ROOM),
        Message().Header(26, 0).Dword(0).Dword(_ROOM).Dword(42).Dword(42).Text(L"u", 16).Dword(0).Dword(2).Word(7),
        Message().Header(28, 0).Dword(0).Dword(_ROOM).Room(_ROOM, L"C", 1, 1, 0, 7).Dword(1).Byte(3),
        Message().Header(38, 0).Dword(4).Dword(_ROOM),
        Message().Header(41, 0).Dword(9).Dword(0).Dword(2).Dword(16).Dword(0).Dword(8).Units(L"a"),
        Message().Header(43, 0).Dword(_ROOM).Dword(4).Dword(1).Dword(8).Dword(42).Dword(0).Dword(0).Dword(0).Dword(1)
            .Dword(8).Byte(5),
    };
    for (const Message& answer : answers)
        corpus.push_back(Of(answer));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "chat_answers", SetUp, Corpus, Run, sExpectedAssertions };
    return sTarget;
}
