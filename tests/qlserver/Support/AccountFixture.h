// Test support of the account and session client tests: the framework on
// the fakes with callbacks that also record the account and session
// answers, the answers handed in as the processor would (from memory that
// ends where the message ends), and the relayed requests.
#pragma once

#include "tests/qlserver/Support/FrameworkFixture.h"

#include "qlserver/clienthelper/AP/APClient.h"
#include "qlserver/clienthelper/AP/AccountRecords.h"
#include "qlserver/clienthelper/SP/SPClient.h"

#include <string>

// The account and session callbacks as lines of text, beside the others.
class AccountUI : public EventUI
{
public:
    void OnCreateSessionResult(_dword result) override;
    void OnUserAccountIDRecv(_dword context, _dword accountID, const _char* accountName) override;
    void OnOnlineUserNameRecv(_dword context, const void* names) override;
    void OnAccountNameRecv(_dword context, const void* names) override;
    void OnModifyMoneyRes(_dword context, _dword result, _dword type, _dword amount) override;
    void OnRegisterRes(_dword context, const void* record) override;
    void OnModifyUserInfoRes(_dword context, _dword count, const _dword* codes) override;
    void OnModifyPasswordRes(_dword context, _dword count, const _dword* codes) override;
};

class AccountClientTest : public ClientFrameworkTest
{
protected:
    enum
    {
        _ACCOUNT_PROTO = 4,
        _SESSION_PROTO = 5,
    };

    void SetUp() override;

    QLClientHelper1::APClient& AP() { return mFramework->GetAccountClient(); }
    // An answer of protocol proto from the account or session server.
    void Answer(_byte proto, const std::string& message);
    // The last relayed request (empty when none).
    std::string LastSent() const;

    AccountUI mAccountUI;
    QLFC::QLUID mServer;
};

// A field of characters UTF-16 units holding text, zero-filled.
std::string Field(const std::wstring& text, size_t characters);
// The 16-byte password digest as the engine computes it.
std::string Digest(const std::wstring& password);
// The session answer (op 2), 136 bytes.
std::string CreateSessionAnswer(_dword result, const QLFC::QLUID& user, _dword sessionUserID,
                                const std::wstring& sessionName, const std::wstring& accountName);
