// What the service clients' targets share: a client test's fixture, set up
// once and kept for every input, that hands each input to its client as one
// message from a server; the lines the client wrote are counted and
// forgotten with the requests it sent and the callbacks it made. The client
// tests' answer samples become the corpus.
#pragma once

#include "tests/qlserver/Support/ChatTestSupport.h"

#include "tests/Fuzz/Engine/FuzzTarget.h"

#include <string>
#include <vector>

namespace Fuzz
{

void CountLines(const RecordingLinkLog& log);
void AppendSamples(const std::vector<AnswerSample>& samples, std::vector<Bytes>& corpus);
// "empty", or "operation N" for the first byte (ops from last on as last).
std::string OperationLabel(const _byte* data, _dword length, _byte last);

template <class ClientTest>
class ServiceAnswers : public ClientTest
{
public:
    void Start() { this->SetUp(); }
    void Receive(_dword server, _byte proto, const _byte* data, _dword length, std::vector<std::wstring>& events)
    {
        const QLFC::QLUID sender = ServerID(0, server);
        this->Packets().OnReceive(&sender, data, length, proto, 1);
        CountLines(this->mLog);
        this->Forget();
        events.clear();
    }
    void TestBody() override {}
};

}
