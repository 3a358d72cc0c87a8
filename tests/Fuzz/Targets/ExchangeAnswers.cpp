// The item exchange's answers as the framework's processor hands them to its
// exchange client: each input is one answer. The framework runs on the
// exchange tests' fakes, with an exchange server in its table.
#include "tests/qlserver/Support/ExchangeTestSupport.h"

#include "tests/Fuzz/Services/ServiceInputs.h"

namespace
{

class ExchangeAnswers : public Fuzz::ServiceAnswers<ExchangeTest>
{
public:
    void Receive(const _byte* data, _dword length)
    {
        ServiceAnswers::Receive(_EXCHANGE_SERVER, QLClientHelper1::ExchangeClient::_PROTO_TYPE, data, length,
                                mExchangeUI.mEvents);
    }
};

ExchangeAnswers* sExchange = _null;

void SetUp()
{
    sExchange = new ExchangeAnswers();
    sExchange->Start();
}

std::string Run(const _byte* data, _dword length)
{
    if (length != 0)
        sExchange->Receive(data, length);
    return Fuzz::OperationLabel(data, length, 18);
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
