// The chat service's answers and notices as the framework's processor hands
// them to its chat client, which has joined a room with two members: each
// input is one message. The framework runs on the chat tests' fakes.
#include "tests/qlserver/Support/ChatTestSupport.h"

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace
{

// The chat tests' fixture, set up once and kept for every input.
class ChatAnswers : public ChatTest
{
public:
    void Start()
    {
        SetUp();
        Join(900, _SERVER_A);
        Message users = Message().Header(32, 0).Byte(1).Dword(900).Dword(2).Dword(8);
        users.Dword(42).Zeros(20).Byte(0).Byte(2).Dword(0).Units(L"a");
        users.Dword(43).Zeros(20).Byte(0).Byte(2).Dword(0).Units(L"b");
        Deliver(users);
    }
    // Hands the message to the chat client; the lines it wrote are counted.
    void Receive(const _byte* data, _dword length)
    {
        const QLFC::QLUID sender = ServerID(0, _SERVER_A);
        Packets().OnReceive(&sender, data, length, QLClientHelper1::ChatClient::_PROTO_TYPE, 1);
        for (const std::wstring& line : mLog.mLines)
            Fuzz::CountLine(line.c_str());
        mLog.mLines.clear();
        mChatUI.mEvents.clear();
        // A kicked or lost room is joined again, so that room traffic keeps
        // finding it.
        if (Requests().FindRoom(900) == _null)
            Join(900, _SERVER_A);
        Forget();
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
    if (length == 0)
        return "empty";
    sFixture->Receive(data, length);
    return "operation " + std::to_string(data[0] < 44 ? data[0] : 44);
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    for (const Message& message : ChatAnswerSamples())
        corpus.push_back(Fuzz::Bytes(message.mBytes.begin(), message.mBytes.end()));
    // A fault found before: a user list whose array starts inside its header.
    const Message early = Message().Header(32, 0).Byte(1).Dword(900).Dword(1).Dword(4).Dword(42).Zeros(26);
    corpus.push_back(Fuzz::Bytes(early.mBytes.begin(), early.mBytes.end()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "chat_answers", SetUp, Corpus, Run, _null };
    return sTarget;
}
