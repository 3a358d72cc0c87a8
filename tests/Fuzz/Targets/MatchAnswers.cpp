// The match service's answers and notices as the framework's processor hands
// them to its game client: each input is one message from the match master.
// The framework runs on the game client tests' fakes.
#include "tests/qlserver/Support/GameTestSupport.h"

#include "tests/Fuzz/Services/ServiceInputs.h"

namespace
{

class MatchAnswers : public Fuzz::ServiceAnswers<GameTest>
{
public:
    void Receive(const _byte* data, _dword length)
    {
        ServiceAnswers::Receive(_MASTER_ID, QLClientHelper1::GameClient::_PROTO_TYPE, data, length, mGameUI.mEvents);
    }
};

MatchAnswers* sMatch = _null;

void SetUp()
{
    sMatch = new MatchAnswers();
    sMatch->Start();
}

std::string Run(const _byte* data, _dword length)
{
    sMatch->Receive(data, length);
    return Fuzz::OperationLabel(data, length, 30);
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    Fuzz::AppendSamples(GameAnswerSamples(), corpus);
    // The report answer for the dispatched game, and the round trip request.
    for (const Message& message : { Message().Header(18, 0).Dword(500).Dword(0).Dword(107100), Message().Header(22, 0) })
        corpus.push_back(Fuzz::Bytes(message.mBytes.begin(), message.mBytes.end()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "match_answers", SetUp, Corpus, Run, _null };
    return sTarget;
}
