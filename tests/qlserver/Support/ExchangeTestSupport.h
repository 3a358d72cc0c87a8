// Test support of the exchange client's tests: a framework on the fakes with
// an exchange server and an account server in its server table, the user's
// name and session name set, the exchange callbacks recorded as text, and
// item entries and answers written as a server writes them.
#pragma once

#include "tests/qlserver/Support/ChatTestSupport.h"

#include "qlserver/clienthelper/EP/ExchangeClient.h"

#include <string>
#include <utility>
#include <vector>

// The exchange callbacks, each as one line, for example
// "Buy result=115001 failed=7,9,"; an item as
// "id:v1,v2,v3,v4:text1:text2:user:session{A,B,(pairs),data.}".
class ExchangeUI : public QLClientHelper1::IClientUI
{
public:
    void OnSellRes(_dword result, _dword value, _dword context) override;
    void OnBuyRes(_dword result, const Tessik::Array<_dword>* failed) override;
    void OnQueryItemRes(_dword number, _dword value, const void* items, _dword context) override;
    void OnQueryPolicyRes(_dword policy1, _dword policy2) override;
    void OnCancelItemRes(_dword result, _dword itemID) override;
    void OnWithdrawItemRes(_dword money, const void* first, const void* second) override;

    std::vector<std::wstring> mEvents;
};

struct UnitFields
{
    _dword mA;
    _dword mB;
    std::vector<std::pair<_dword, _dword>> mPairs;
    std::vector<_byte> mData;
};

// An item entry as a server may write it: text 1, text 2, user, session (each
// given with its terminator where it has one), then the units, each with its
// pairs before its data.
Message ItemEntry(_dword id, const std::vector<std::wstring>& texts, const std::vector<UnitFields>& units);
// A text and its terminator.
std::wstring Z(const wchar_t* text);
// A query answer of the entries (number the entries' count, value 9).
Message QueryAnswer(_dword context, const std::vector<Message>& entries);
// One valid answer of each op that the exchange client receives.
std::vector<Message> ExchangeAnswerSamples();

class ExchangeTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        _EXCHANGE_SERVER = 14,
        _ACCOUNT_SERVER = 3,
    };

    void SetUp() override;
    // An answer of the exchange (or of the account service), ending at a
    // no-access page.
    void Deliver(const Message& m, _byte protoType = QLClientHelper1::ExchangeClient::_PROTO_TYPE);
    std::string Sent(size_t index) const { return mLink->mSent.at(index); }
    _dword SentContext(size_t index) const;
    static std::string Bytes(const Message& m) { return std::string(m.mBytes.begin(), m.mBytes.end()); }
    // The expected request, with the context that was sent.
    std::string WithSentContext(Message m, size_t index) const;

    ExchangeUI mExchangeUI;
};
