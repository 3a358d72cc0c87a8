// The account and session services' answers as the framework's processor
// hands them to its clients: the first input byte picks the protocol (even:
// account, odd: session), the rest is the answer. The framework runs on the
// account tests' fakes, with an account server in its table.
#include "tests/qlserver/Support/AccountFixture.h"

#include "tests/Fuzz/Engine/ByteWriter.h"

using namespace QLClientHelper1;

namespace
{

// The account tests' fixture, set up once and kept for every input.
class AccountAnswers : public AccountClientTest
{
public:
    void Start() { SetUp(); }
    // Hands the answer to the clients; the lines the clients wrote to the
    // framework's log are counted.
    void Receive(_byte proto, const _byte* data, _dword length)
    {
        Packets().OnReceive(&mServer, data, length, proto, 1);
        for (const std::wstring& line : mLog.mLines)
            Fuzz::CountLine(line.c_str());
        mLog.mLines.clear();
        mAccountUI.mEvents.clear();
    }
    void TestBody() override {}
};

AccountAnswers* sFixture = _null;

void SetUp()
{
    sFixture = new AccountAnswers();
    sFixture->Start();
}

std::string Run(const _byte* data, _dword length)
{
    if (length == 0)
        return "empty";
    const _byte proto = data[0] % 2 == 0 ? (_byte) APClient::_PROTO_TYPE : (_byte) SPClient::_PROTO_TYPE;
    sFixture->Receive(proto, data + 1, length - 1);
    const std::string service = proto == (_byte) APClient::_PROTO_TYPE ? "account" : "session";
    return length >= 2 ? service + " operation " + std::to_string(data[1] < 18 ? data[1] : 18) : service;
}

Fuzz::Bytes Account(const std::string& answer)
{
    return std::string(1, '\0') + answer;
}

Fuzz::Bytes Session(const std::string& answer)
{
    return std::string(1, '\1') + answer;
}

std::string NameEntry(_dword id, _dword value, const std::wstring& name, const std::wstring& nick)
{
    return Fuzz::ByteWriter().Dword(id).Dword(value).Text(name).Text(nick).Get();
}

// The answers of the account and session client tests.
void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    LinkMessage registered(2, 9);
    registered.PutDword(0);
    for (const wchar_t* name : { L"alpha", L"beta", L"", L"", L"" })
        registered.PutBytes(Field(name, 20));
    registered.PutWord(2).PutDword(1000).PutDword(1001);
    corpus.push_back(Account(registered.Get()));
    corpus.push_back(Account(LinkMessage(4, 0).PutDword(105000).PutDword(31).PutText(L"ok").Get()));
    corpus.push_back(Account(LinkMessage(6, 3).PutDword(7).PutWord(2).PutDword(11).PutDword(12).Get()));
    corpus.push_back(Account(LinkMessage(8, 5).PutWord(1).PutDword(13).Get()));
    corpus.push_back(Account(LinkMessage(11, 6).PutDword(0).PutDword(0).PutByte(2).PutDword(900).PutDword(0).Get()));
    const std::string names = NameEntry(1, 10, L"one", L"uno") + NameEntry(2, 20, L"", L"nobody");
    corpus.push_back(Account(LinkMessage(15, 7).PutWord(2).PutWord((_word) names.size()).PutBytes(names).Get()));
    corpus.push_back(Account(LinkMessage(17, 4).PutBytes(Field(L"friend", 16)).PutDword(88).Get()));
    corpus.push_back(Session(CreateSessionAnswer(105000, ServerID(9, 3), 77, L"session", L"player")));
    corpus.push_back(Session(LinkMessage(14, 7).PutWord(2).PutWord((_word) names.size()).PutBytes(names).Get()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "account_answers", SetUp, Corpus, Run, _null };
    return sTarget;
}
