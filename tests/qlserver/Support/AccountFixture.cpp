/*
 * Turns account and session callbacks into lines of text and builds the messages that provoke
 * them. A test hands bytes to Answer, which passes them to the packet handler as if mServer had
 * sent them; the callbacks that follow append to mEvents in the order they arrive, and the test
 * compares those lines. Requests going the other way are read back from the fake link through
 * LastSent. SetUp has to run first, since it starts the framework, installs the recorder and
 * chooses the server.
 */
#include "tests/qlserver/Support/AccountFixture.h"

#include "Source/Common/Hashing/MD5.h"
#include "tests/qlserver/Support/QLTestSupport.h"

#include <cwchar>

using namespace QLClientHelper1;

namespace
{

// Each entry starts with its own space, so the result can follow a number directly: id 5 gives "
// 5:account/nick/0". An empty list adds nothing.
std::wstring Names(const void* names)
{
    const Tessik::Array<AccountNameEntry>& list = *static_cast<const Tessik::Array<AccountNameEntry>*>(names);
    std::wstring line;
    for (_dword i = 0; i < list.Number(); i++)
        line += L" " + std::to_wstring(list[i].m_AccountID) + L":" + list[i].m_AccountName.Text() + L"/" +
                list[i].m_NickName.Text() + L"/" + std::to_wstring(list[i].m_NameValue);
    return line;
}

// With a count of 0 the pointer is not read, so it may then be null.
std::wstring Codes(_dword count, const _dword* codes)
{
    std::wstring line;
    for (_dword i = 0; i < count; i++)
        line += L" " + std::to_wstring(codes[i]);
    return line;
}

}

void AccountUI::OnCreateSessionResult(_dword result)
{
    mEvents.push_back(L"CreateSession " + std::to_wstring(result));
}

void AccountUI::OnUserAccountIDRecv(_dword context, _dword accountID, const _char* accountName)
{
    mEvents.push_back(L"AccountID " + std::to_wstring(context) + L" " + std::to_wstring(accountID) + L" " +
                      accountName);
}

void AccountUI::OnOnlineUserNameRecv(_dword context, const void* names)
{
    mEvents.push_back(L"OnlineNames " + std::to_wstring(context) + Names(names));
}

void AccountUI::OnAccountNameRecv(_dword context, const void* names)
{
    mEvents.push_back(L"AccountNames " + std::to_wstring(context) + Names(names));
}

void AccountUI::OnModifyMoneyRes(_dword context, _dword result, _dword type, _dword amount)
{
    mEvents.push_back(L"Money " + std::to_wstring(context) + L" " + std::to_wstring(result) + L" " +
                      std::to_wstring(type) + L" " + std::to_wstring(amount));
}

// The word "codes" is written even when there are none, which keeps names and codes apart: context
// 9, name Bob and code 7 give "Register 9 [Bob] codes 7".
void AccountUI::OnRegisterRes(_dword context, const void* record)
{
    const RegisterResult& result = *static_cast<const RegisterResult*>(record);
    std::wstring line = L"Register " + std::to_wstring(context);
    for (const Tessik::String& name : result.m_RecommendedNames)
        line += std::wstring(L" [") + name.Text() + L"]";
    mEvents.push_back(line + L" codes" + Codes(result.m_CodeCount, result.m_Codes));
}

void AccountUI::OnModifyUserInfoRes(_dword context, _dword count, const _dword* codes)
{
    mEvents.push_back(L"ModifyInfo " + std::to_wstring(context) + Codes(count, codes));
}

void AccountUI::OnModifyPasswordRes(_dword context, _dword count, const _dword* codes)
{
    mEvents.push_back(L"ModifyPassword " + std::to_wstring(context) + Codes(count, codes));
}

// The base SetUp and Start come before mFramework and mLink are used. The server's record goes
// into the link's list under the same ID that Answer later gives as the sender.
void AccountClientTest::SetUp()
{
    ClientFrameworkTest::SetUp();
    Start();
    mFramework->SetUI(&mAccountUI);
    mServer = ServerID(4, 7);
    mLink->mServers.push_back(Record(mServer, 0x4, 1));
}

// The string is a byte container here and may hold zeros, so its size counts, not a terminator.
// The placed copy belongs to a local object, so a receiver must copy what it wants to keep before
// the call returns.
void AccountClientTest::Answer(_byte proto, const std::string& message)
{
    GuardedBuffer guarded;
    const std::vector<_byte> bytes(message.begin(), message.end());
    const _byte* placed = guarded.Place(bytes, bytes.size());
    Packets().OnReceive(&mServer, placed, (_dword) bytes.size(), proto, 1);
}

// Calling back() on an empty container is undefined, hence the test first.
std::string AccountClientTest::LastSent() const
{
    return mLink->mSent.empty() ? std::string() : mLink->mSent.back();
}

// The result has the same size for any text. Field(L"ab", 4) is 8 bytes, 4 of text and 4 of zeros;
// text that fills the field or is cut to it has no terminator.
std::string Field(const std::wstring& text, size_t characters)
{
    std::string bytes(characters * sizeof(_char), '\0');
    const size_t copied = text.size() < characters ? text.size() : characters;
    bytes.replace(0, copied * sizeof(_char), reinterpret_cast<const char*>(text.data()), copied * sizeof(_char));
    return bytes;
}

// The hash covers the bytes of the characters without a terminator, so a password of three
// characters hashes 6 bytes.
std::string Digest(const std::wstring& password)
{
    Tessik::MD5Code code;
    Tessik::MD5::Compute(password.data(), (_dword) (password.size() * sizeof(_char)), code);
    return std::string(reinterpret_cast<const char*>(&code), sizeof(code));
}

// The two name fields take 32 + 16 characters, 96 of the 136 bytes, however long the names are.
std::string CreateSessionAnswer(_dword result, const QLFC::QLUID& user, _dword sessionUserID,
                                const std::wstring& sessionName, const std::wstring& accountName)
{
    LinkMessage message(2, 0);
    message.PutDword(result).Put(user).PutDword(0).PutDword(sessionUserID).PutByte(0);
    return message.Get() + Field(sessionName, 32) + Field(accountName, 16);
}
