// The item exchange's answers as the framework's processor hands them to its
// exchange client: each input is one answer. The framework runs on the
// exchange tests' fakes, with an exchange server in its table.
#include "tests/qlserver/Support/ExchangeTestSupport.h"

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace
{

// The exchange tests' fixture, set up once and kept for every input.
class ExchangeAnswers : public ExchangeTest
{
public:
    void Start() { SetUp(); }
    // Hands the answer to the exchange client; the lines it wrote are counted.
    void Receive(const _byte* data, _dword length)
    {
        const QLFC::QLUID sender = ServerID(0, _EXCHANGE_SERVER);
        Packets().OnReceive(&sender, data, length, QLClientHelper1::ExchangeClient::_PROTO_TYPE, 1);
        for (const std::wstring& line : mLog.mLines)
            Fuzz::CountLine(line.c_str());
        Forget();
    }
    void TestBody() override {}
};

ExchangeAnswers* sFixture = _null;

void SetUp()
{
    sFixture = new ExchangeAnswers();
    sFixture->Start();
}

std::string Run(const _byte* data, _dword length)
{
    if (length == 0)
        return "empty";
    sFixture->Receive(data, length);
    return "operation " + std::to_string(data[0] < 18 ? data[0] : 18);
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    for (const Message& message : ExchangeAnswerSamples())
        corpus.push_back(Fuzz::Bytes(message.mBytes.begin(), message.mBytes.end()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "exchange_answers", SetUp, Corpus, Run, _null };
    return sTarget;
}
