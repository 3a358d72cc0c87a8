// The buddy service's answers and notices as the framework's processor hands
// them to its buddy client: each input is one message from the buddy master.
// The framework runs on the buddy tests' fakes.
#include "tests/qlserver/Support/BuddyTestSupport.h"

#include "tests/Fuzz/Services/ServiceInputs.h"

namespace
{

class BuddyAnswers : public Fuzz::ServiceAnswers<BuddyTest>
{
public:
    void Receive(const _byte* data, _dword length)
    {
        ServiceAnswers::Receive(_MASTER_ID, QLClientHelper1::BuddyClient::_PROTO_TYPE, data, length, mBuddyUI.mEvents);
    }
};

BuddyAnswers* sBuddy = _null;

void SetUp()
{
    sBuddy = new BuddyAnswers();
    sBuddy->Start();
}

std::string Run(const _byte* data, _dword length)
{
    sBuddy->Receive(data, length);
    return Fuzz::OperationLabel(data, length, 30);
}

void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    Fuzz::AppendSamples(BuddyAnswerSamples(), corpus);
    const Message items = StoredItemMessage(1);
    corpus.push_back(Fuzz::Bytes(items.mBytes.begin(), items.mBytes.end()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "buddy_answers", SetUp, Corpus, Run, _null };
    return sTarget;
}
