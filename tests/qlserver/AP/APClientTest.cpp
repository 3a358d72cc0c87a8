// The account client: the login request and its password field, the other
// requests' bytes, and the answers with their length checks.
#include "tests/qlserver/Support/AccountFixture.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/System.h"
#include "qlserver/clienthelper/AP/AccountPassword.h"

#include <gtest/gtest.h>

using namespace QLClientHelper1;

namespace
{

enum
{
    _LOGIN_TIMEOUT = 104065,
};

// A folder of its own under the system's temporary folder, gone afterwards.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::wstring& name)
        : mPath(std::wstring(Tessik::System::GetTempDir().Text()) + L"\\" + name)
    {
        // Deleting first removes what an interrupted run may have left. A leftover marker would
        // otherwise decide the password's form in a case that expects none.
        Tessik::FileSystem::DeleteDir(mPath.c_str());
        Tessik::FileSystem::CreateDir(mPath.c_str());
    }
    ~ScratchFolder() { Tessik::FileSystem::DeleteDir(mPath.c_str()); }

    const std::wstring& Path() const { return mPath; }

private:
    std::wstring mPath;
};

// The regional form as the account servers of that region read it.
std::string Regional(const std::string& ansi)
{
    // Sixteen NULs, of which at most the first 15 are overwritten by as many bytes, so the size
    // stays 16 and the last byte is still NUL before the key is applied.
    std::string field(16, '\0');
    field.replace(0, ansi.size() < 15 ? ansi.size() : 15, ansi.substr(0, 15));
    // The four key bytes repeat over the whole field, padding included. For "secret" the bytes
    // from index 6 on are therefore the key's own bytes, starting with key[2].
    for (size_t i = 0; i < field.size(); i++)
        field[i] = (char) (field[i] ^ _REGIONAL_PASSWORD_KEY[i % 4]);
    return field;
}

_dword ContextOf(const std::string& message)
{
    _dword context = 0;
    // The context is bytes 4 to 7 of a message, right after the four bytes that begin with the
    // operation. The message must have at least 4 bytes, as copy throws when the start lies past
    // the end.
    message.copy(reinterpret_cast<char*>(&context), sizeof(context), 4);
    return context;
}

bool AnyLineHas(const RecordingLinkLog& log, const std::wstring& text)
{
    // The text may stand anywhere in a line, so a password in the middle of a longer message is
    // found too.
    for (const std::wstring& line : log.mLines)
        if (line.find(text) != std::wstring::npos)
            return true;
    return false;
}

std::wstring Hex(const std::string& bytes)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    // The loop variable is unsigned so that a byte above 7F cannot give a negative index: E9
    // becomes digits[14] and digits[9], "e9".
    for (unsigned char byte : bytes)
        text += std::wstring{ digits[byte >> 4], digits[byte & 15] };
    return text;
}

}

TEST_F(AccountClientTest, TheLoginCarriesTheNameFieldAndTheDigestOrTheRegionalForm)
{
    // What stands in the marker folder under the marker's name: nothing, a file or a folder. Only
    // the file switches the login to the regional form.
    enum Marker { _NONE, _FILE, _FOLDER };
    struct Case
    {
        const wchar_t* mName;
        const wchar_t* mPassword;
        Marker mMarker;
        std::string mNameField;
        std::string mPasswordField;
    };
    // The cases hold plain pointers, so this string has to live as long as the table does.
    const std::wstring longPassword(40, L'p');
    const Case cases[] = {
        { L"player", L"secret", _NONE, Field(L"player", 16), Digest(L"secret") },
        // A name of 16 characters fills the field without a terminator; a
        // longer one is cut.
        { L"abcdefghijklmnop", L"secret", _NONE, Field(L"abcdefghijklmnop", 16), Digest(L"secret") },
        { L"abcdefghijklmnopqrst", L"secret", _NONE, Field(L"abcdefghijklmnop", 16), Digest(L"secret") },
        // The digest covers the whole password, however long.
        { L"player", longPassword.c_str(), _NONE, Field(L"player", 16), Digest(longPassword) },
        { L"player", L"secret", _FILE, Field(L"player", 16), Regional("secret") },
        // The regional form cuts the password to 15 bytes and terminates it.
        { L"player", L"abcdefghijklmnopqrst", _FILE, Field(L"player", 16), Regional("abcdefghijklmnopqrst") },
        // In the system's code page (1252 in the tests), not UTF-16.
        { L"player", L"caf\u00e9", _FILE, Field(L"player", 16), Regional("caf\xe9") },
        // A folder of the marker's name is no marker.
        { L"player", L"secret", _FOLDER, Field(L"player", 16), Digest(L"secret") },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.mName) + L" " + c.mPassword + L" " + std::to_wstring(c.mMarker));
        // Made anew in each round and deleted at its end, so one case's marker never reaches the
        // next.
        ScratchFolder folder(L"account-marker");
        const std::wstring marker = folder.Path() + L"\\IsTaiWan";
        if (c.mMarker == _FILE)
        {
            ASSERT_TRUE(Tessik::FileSystem::Save(1, "1", marker.c_str()));
        }
        if (c.mMarker == _FOLDER)
        {
            ASSERT_TRUE(Tessik::FileSystem::CreateDir(marker.c_str()));
        }
        // The marker is put in place before the client is pointed at the folder and before the
        // login, so the request sees this case's state.
        AP().SetMarkerFolder(folder.Path().c_str());
        mLink->mCalls.clear();
        mLog.mLines.clear();

        EXPECT_EQ(1u, Requests().Validate(c.mName, c.mPassword));
        // The length is 8 bytes of head, 32 of name and 16 of password, 56 for every case whatever
        // the lengths typed.
        EXPECT_EQ((std::vector<std::wstring>{ L"ByType type=4 proto=4 version=1 length=56 route=3" }), mLink->mCalls);
        const std::string sent = LastSent();
        ASSERT_EQ(56u, sent.size());
        // The length 4 is given because the literal holds NULs, at which the string would
        // otherwise end.
        EXPECT_EQ(std::string("\x03\x01\x00\x00", 4), sent.substr(0, 4));
        // The login's context is the serial that the framework keeps as pending, by which the
        // session answer is later matched.
        EXPECT_EQ(mFramework->GetPendingSessionSerial(), ContextOf(sent));
        // Sixteen UTF-16 characters take 32 bytes, so the password field starts at byte 40.
        EXPECT_EQ(c.mNameField, sent.substr(8, 32));
        EXPECT_EQ(c.mPasswordField, sent.substr(40, 16));
        // The log line carries the name as typed, even where the request cut it to 16 characters.
        EXPECT_TRUE(mLog.Has(std::wstring(L"[AP] SEND To: AS(0) Validate UserName: ") + c.mName));
        Tessik::String user;
        mFramework->GetUserName(&user);
        // The framework keeps the uncut name as well: 20 characters stay 20 here, though only 16
        // were sent.
        EXPECT_STREQ(c.mName, user.Text());
    }
}

TEST_F(AccountClientTest, NoPasswordNorItsDigestReachesALogLine)
{
    const std::wstring passwords[] = { L"secret", L"oldsecret", L"newsecret" };
    Requests().Validate(L"player", passwords[0].c_str());
    Requests().ChangePassword(5, L"player", passwords[1].c_str(), passwords[2].c_str());
    // One login and one password change, in that order. The check also guards the index 1 used
    // below.
    ASSERT_EQ(2u, mLink->mSent.size());
    // The change request has 8 bytes of head, 32 of name and two digests of 16 bytes, the old
    // password's at 40 and the new one's at 56.
    EXPECT_EQ(72u, mLink->mSent[1].size());
    EXPECT_EQ(Digest(passwords[1]), mLink->mSent[1].substr(40, 16));
    EXPECT_EQ(Digest(passwords[2]), mLink->mSent[1].substr(56, 16));
    // This shows that the request was logged at all; on an empty log the searches below would find
    // nothing and pass.
    EXPECT_TRUE(mLog.Has(L"[AP] SEND To: AS(0) ChangePassword"));
    for (const std::wstring& password : passwords)
    {
        EXPECT_FALSE(AnyLineHas(mLog, password)) << password;
        // The digest is sent as raw bytes, so a line could only show it readably in a form such as
        // hexadecimal, which is what is searched for.
        EXPECT_FALSE(AnyLineHas(mLog, Hex(Digest(password)))) << password;
    }
}

TEST_F(AccountClientTest, LoginSerialsAreUnguessableAndStillEndTheirTimeOut)
{
    Requests().Validate(L"player", L"secret");
    const _dword first = mFramework->GetPendingSessionSerial();
    Requests().Validate(L"player", L"secret");
    const _dword second = mFramework->GetPendingSessionSerial();
    EXPECT_NE(first, second);
    // Both serials also have to stay in the range from _LEAST_REQUEST_SERIAL up, which the account
    // lookup with a callback uses too.
    EXPECT_GE(first, (_dword) ClientFramework::_LEAST_REQUEST_SERIAL);
    EXPECT_GE(second, (_dword) ClientFramework::_LEAST_REQUEST_SERIAL);
    // The session answer ends the second login's time-out, and as the
    // session is up, the first one's too.
    Answer(_SESSION_PROTO, CreateSessionAnswer(105000, ServerID(9, 3), 77, L"s", L"player"));
    // Sixty seconds is the whole login time-out, as the next test shows, so a time-out that was
    // still waiting would fire now.
    Tessik::Clock::AdvanceTestClock(60000);
    // Two updates leave room for the time-outs of both logins; neither may add an event to the one
    // from the answer.
    mFramework->Update();
    mFramework->Update();
    EXPECT_EQ((std::vector<std::wstring>{ L"CreateSession 105000" }), mAccountUI.mEvents);
}

TEST_F(AccountClientTest, ALoginWithoutAnswerTimesOutAfterDisconnecting)
{
    Requests().Validate(L"player", L"secret");
    // The limit is approached in two steps: at 59000 ms nothing may happen, and at 59000 + 1000 =
    // 60000 ms the time-out must fire.
    Tessik::Clock::AdvanceTestClock(59000);
    mFramework->Update();
    EXPECT_TRUE(mAccountUI.mEvents.empty());
    EXPECT_EQ(0u, mLink->Count(L"Disconnect"));
    Tessik::Clock::AdvanceTestClock(1000);
    mFramework->Update();
    EXPECT_EQ(1u, mLink->Count(L"Disconnect"));
    // The user hears of the time-out twice, first as a failed session and then as a failed
    // connection, both with code 104065. Comparing the whole vector checks the order as well.
    EXPECT_EQ((std::vector<std::wstring>{ L"CreateSession 104065", L"ConnectIS 0 code=104065 desc= servers=null" }),
              mAccountUI.mEvents);
    EXPECT_TRUE(mLog.Has(L"[Timeout] OnCreateSessionResult"));
}

TEST_F(AccountClientTest, RequestsCarryTheirFieldsAndCutTheirTexts)
{
    AccountRecord record = AccountRecord();
    record.m_AccountID = 42;
    const std::wstring login(27, L'l');
    // copy writes the 27 characters and no terminator after them.
    login.copy(record.m_LoginName, 27);
    record.m_Value2 = 0x01020304;
    // A copy of the record's raw bytes, taken after its fields are set, since the register and
    // modify requests carry the record in this form from byte 9 on.
    const std::string recordBytes(reinterpret_cast<const char*>(&record), sizeof(record));
    const std::wstring description300(300, L'd');
    const _dword ids[] = { 5, 6, 7 };
    // The money requests name this server in their bytes 8 to 11: 04 00 for the 4, then 09 00 for
    // the 9.
    mProcessor->mLocal = ServerID(9, 4);
    struct Case
    {
        // The call runs only in the loop below. It refers to the record, the ids and the
        // description by reference, so these must outlive the table.
        std::function<void()> mCall;
        std::string mHead;    // the first bytes sent
        // The length of the whole message. It is checked apart from the head because a head may
        // stop early, as with 13 of 38 bytes for the empty description.
        size_t mLength;
        std::wstring mLine;
    };
    // Numbers are little-endian, so 500 is f4 01 00 00. A money request without description has 8
    // + 5 + 4 + 4 + 16 + 1 = 38 bytes, the last one counting characters; 255 of them add 510 bytes
    // and give 548. Three account ids give 8 + 4 + 12 = 24.
    const Case cases[] = {
        { [&] { Requests().RegisterUserAccount(11, &record); }, std::string("\x01\x01\x00\x00\x0b\x00\x00\x00\x01", 9) +
          recordBytes, 369, L"[AP] SEND To: AS(0) RegisterUserAccount, LoginName: " + login },
        { [&] { AP().ModifyUserInfo(12, &record); }, std::string("\x05\x01\x00\x00\x0c\x00\x00\x00\x01", 9) +
          recordBytes, 369, L"[AP] SEND To: AS(0) Modify User Account, AccoutID: 42, LoginName: " + login },
        // The description is cut to 255 characters.
        { [&] { Requests().ModifyMoney(13, 2, 500, description300.c_str()); },
          std::string("\x0a\x03\x00\x00\x0d\x00\x00\x00", 8) + std::string("\x04\x00\x09\x00\x02", 5) +
          std::string(4, '\0') + std::string("\xf4\x01\x00\x00", 4) + std::string(16, '\0') + "\xff" +
          Field(std::wstring(255, L'd'), 255), 548,
          L"[AP] SEND To: AS(0) ModifyMoney, Type: 2, Value: 500, Desc: " + std::wstring(255, L'd') },
        { [&] { Requests().ModifyMoney(14, 1, 3, L""); },
          std::string("\x0a\x03\x00\x00\x0e\x00\x00\x00\x04\x00\x09\x00\x01", 13), 38,
          L"[AP] SEND To: AS(0) ModifyMoney, Type: 1, Value: 3, Desc: " },
        { [&] { AP().QueryAccountName(15, 3, ids); },
          std::string("\x0e\x01\x00\x00\x0f\x00\x00\x00\x03\x00\x00\x00\x05\x00\x00\x00\x06\x00\x00\x00\x07\x00\x00\x00",
                      24), 24, L"[AP] SEND To: AS(0) QueryAccountName, UserNumber: 3" },
        { [&] { AP().QueryUserAccountID(4, L"abcdefghijklmnopqrst"); },
          std::string("\x10\x01\x00\x00\x04\x00\x00\x00", 8) + Field(L"abcdefghijklmnop", 16), 40,
          L"[AP] SEND To: AS(0) QueryUserAccountID: abcdefghijklmnopqrst" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        // Cleared for each case, so that a line from an earlier request cannot satisfy this one.
        mLog.mLines.clear();
        c.mCall();
        const std::string sent = LastSent();
        EXPECT_EQ(c.mLength, sent.size());
        // Compared as hexadecimal so that a failure prints readable bytes. Only as many bytes are
        // taken as the head has.
        EXPECT_EQ(Hex(c.mHead), Hex(sent.substr(0, c.mHead.size())));
        EXPECT_TRUE(mLog.Has(c.mLine));
    }
}

TEST_F(AccountClientTest, TheRegisterAnswerKeepsFiveNamesAtMostAndTwentyCodes)
{
    struct Case
    {
        std::vector<std::wstring> mNames;
        // The number of codes written into the answer, not the number reported: 25 are sent in the
        // last case and 20 come through.
        _word mCodes;
        std::wstring mEvent;
        // Names logged one by one. It is 1 in the second case, because reading stops at the empty
        // name and "late" is never reached.
        size_t mNameLines;
        size_t mCodeLines;
    };
    // Twenty characters fill the name's field completely and leave no place for a terminator; 19
    // of them are reported.
    const std::wstring twenty(20, L'n');
    const Case cases[] = {
        { { L"alpha", L"beta" }, 2, L"Register 9 [alpha] [beta] [] [] [] codes 1000 1001", 2, 2 },
        // Names up to the first empty one, each cut to 19 characters.
        { { twenty, L"", L"late" }, 0, L"Register 9 [" + twenty.substr(0, 19) + L"] [] [] [] [] codes", 1, 0 },
        { { L"a", L"b", L"c", L"d", L"e" }, 25,
          L"Register 9 [a] [b] [c] [d] [e] codes 1000 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012 "
          L"1013 1014 1015 1016 1017 1018 1019", 5, 20 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mEvent);
        mAccountUI.mEvents.clear();
        mLog.mLines.clear();
        // Operation 2 with context 9. The context comes back as the first number of the expected
        // event.
        LinkMessage message(2, 9);
        message.PutDword(0);
        std::string names;
        // The answer has five name fields of 20 characters whatever the case, so missing names are
        // written as empty ones.
        for (size_t i = 0; i < 5; i++)
            names += Field(i < c.mNames.size() ? c.mNames[i] : L"", 20);
        message.PutBytes(names).PutWord(c.mCodes);
        for (_dword i = 0; i < c.mCodes; i++)
            message.PutDword(1000 + i);
        Answer(_ACCOUNT_PROTO, message.Get());
        EXPECT_EQ((std::vector<std::wstring>{ c.mEvent }), mAccountUI.mEvents);
        EXPECT_EQ(c.mNameLines, mLog.Count(L"[AP] INFO Recommend user name: "));
        EXPECT_EQ(c.mCodeLines, mLog.Count(L"[AP] INFO Error Info: "));
        EXPECT_EQ(1u, mLog.Count(L"[AP] RECV From: AS(262151),  HandleRegisterRes"));
    }
}

TEST_F(AccountClientTest, AnswersAreReportedWhenTheirLengthIsRightAndDroppedOtherwise)
{
    struct Case
    {
        std::string mMessage;
        // Null means that the user interface must hear nothing, which holds for each wrong length
        // and for the validate answer even when its length is right.
        const wchar_t* mEvent;   // or null
        // The beginning of the single line that the answer may log.
        const wchar_t* mLine;
    };
    // The right length is 8 + 4 + 4 and 6 for "ok" with its terminator, 22 in all. Cutting the
    // last two bytes removes just the terminator.
    const std::string validate = LinkMessage(4, 0).PutDword(105000).PutDword(31).PutText(L"ok").Get();
    // With two errors the length is 8 + 4 + 2 + 2 * 4 = 22. Cut to 13 bytes, the count itself is
    // incomplete, so the expected length falls back to the 14 bytes of the fixed part.
    const std::string modify = LinkMessage(6, 3).PutDword(7).PutWord(2).PutDword(11).PutDword(12).Get();
    const std::string password = LinkMessage(8, 5).PutWord(1).PutDword(13).Get();
    // These fields add up to 8 + 4 + 4 + 1 + 4 + 4 = 25 bytes.
    const std::string money =
        LinkMessage(11, 6).PutDword(0).PutDword(0).PutByte(2).PutDword(900).PutDword(0).Get();
    // Eight bytes of head, 32 for the name field and 4 for the id make 44.
    const std::string id = LinkMessage(17, 4).PutBytes(Field(L"friend", 16)).PutDword(88).Get();
    const Case cases[] = {
        { validate, _null, L"[AP] RECV From: AS(262151), Return: " },
        { validate + '\0', _null,
          L"Length Should be 22, but 23, Function HandleValidateRes, Packet: AP_Validate_Res" },
        // A text without its terminator gives no length that could match.
        { validate.substr(0, validate.size() - 2), _null,
          L"Length Should be 22, but 20, Function HandleValidateRes, Packet: AP_Validate_Res" },
        { modify, L"ModifyInfo 3 11 12", L"[AP] RECV From: AS(262151), Return: " },
        { modify + '\0', _null,
          L"Length Should be 22, but 23, Function HandleModifyUserInfoRes, Packet: AP_ModifyInfo_Res" },
        { modify.substr(0, 13), _null,
          L"Length Should be 14, but 13, Function HandleModifyUserInfoRes, Packet: AP_ModifyInfo_Res" },
        { password, L"ModifyPassword 5 13", L"[AP] RECV From: AS(262151),  HandleModifyPasswordRes, ErrorNum: 1" },
        { password + '\0', _null,
          L"Length Should be 14, but 15, Function HandleModifyPasswordRes, Packet: AP_ModifyPassword_Res" },
        { money, L"Money 6 0 2 900", L"[AP] RECV From: AS(262151), Return: " },
        { money + '\0', _null,
          L"Length Should be 25, but 26, Function HandleModifyMoneyRes, Packet: AP_ExecuteMoney_Res" },
        { id, L"AccountID 4 88 friend", L"[AP] RECV From: AS(262151),  OnUserAccountIDRecv, friend, 88" },
        { id + '\0', _null,
          L"Length Should be 44, but 45, Function HandleUserAccountIDRecv, Packet: AP_QueryAccountID_Res" },
        { LinkMessage(9, 0).Get(), _null, L"ERROR PT: AP(4), Unknown Oper: 9" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        mAccountUI.mEvents.clear();
        mLog.mLines.clear();
        Answer(_ACCOUNT_PROTO, c.mMessage);
        EXPECT_EQ(c.mEvent != _null ? std::vector<std::wstring>{ c.mEvent } : std::vector<std::wstring>(),
                  mAccountUI.mEvents);
        // Exactly one line per answer, so a dropped answer is not also logged as received. It
        // guards the index below as well.
        ASSERT_EQ(1u, mLog.mLines.size());
        // A position of 0 means that the line starts with the text; what follows it may vary.
        EXPECT_EQ(0u, mLog.mLines[0].find(c.mLine)) << mLog.mLines[0];
    }
}

namespace
{

// The callback is a plain function and can capture nothing, so its results go into this global,
// which the test empties before use.
std::vector<std::wstring> s_Resolved;

void OnResolved(const _char* name, _dword accountID, _dword value)
{
    // The third number is the value handed in with the request, 66 in the test, returned unchanged
    // beside the account id from the answer.
    s_Resolved.push_back(std::wstring(name) + L" " + std::to_wstring(accountID) + L" " + std::to_wstring(value));
}

}

TEST_F(AccountClientTest, AnAccountIDLookupWithACallbackIsAnsweredOnceByItsSerial)
{
    s_Resolved.clear();
    ASSERT_TRUE(AP().QueryAccountIDWithCallback(L"friend", 66, OnResolved));
    // The serial is chosen by the client, so the test reads it back from the request to build a
    // matching answer.
    const _dword serial = ContextOf(LastSent());
    EXPECT_GE(serial, (_dword) ClientFramework::_LEAST_REQUEST_SERIAL);
    const std::string answer = LinkMessage(17, serial).PutBytes(Field(L"friend", 16)).PutDword(88).Get();
    // An answer with another serial comes first and must not use up the waiting callback.
    Answer(_ACCOUNT_PROTO, LinkMessage(17, serial + 1).PutBytes(Field(L"other", 16)).PutDword(1).Get());
    Answer(_ACCOUNT_PROTO, answer);
    // The same answer again finds no callback waiting, so the list below still has a single entry.
    Answer(_ACCOUNT_PROTO, answer);
    EXPECT_EQ((std::vector<std::wstring>{ L"friend 88 66" }), s_Resolved);
    // Only the buddy client's add-by-name context reaches the user.
    EXPECT_TRUE(mAccountUI.mEvents.empty());
}
