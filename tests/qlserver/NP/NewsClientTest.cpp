// The news client: its text split into parts, the query, and the answer read
// only within its announced length; the master lobby's status report.
#include "tests/qlserver/Support/ChatTestSupport.h"

#include "Source/Common/System/System.h"
#include "qlserver/clienthelper/MLP/MLPClient.h"
#include "qlserver/clienthelper/NP/NewsClient.h"
#include "qlserver/clienthelper/NP/NewsText.h"

#include <cstring>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Keeps a missing part apart from an empty one: null gives "null", an empty string gives "[]".
std::wstring PartText(const _char* part)
{
    return part == _null ? L"null" : L"[" + std::wstring(part) + L"]";
}

// "first second third rest-count", each string as [text] or null.
std::wstring SplitText(const std::vector<_byte>& text, const _byte* base)
{
    NewsParts parts;
    SplitNewsText(base, (_dword) text.size(), parts);
    std::wstring line = PartText(parts.m_First) + L" " + PartText(parts.m_Second) + L" " + PartText(parts.m_Third) +
                        L" " + std::to_wstring(parts.m_RestBytes);
    // The rest pointer must be null exactly when no bytes are left. A mismatch adds text to the
    // line, so the comparison with the expected string fails.
    if ((parts.m_Rest == _null) != (parts.m_RestBytes == 0))
        line += L" rest pointer mismatch";
    return line;
}

// Turns each callback into one line of text, so a test can compare all the arguments at once. The
// rest is written byte by byte in decimal, because it need not be text.
class NewsUI : public IClientUI
{
public:
    void OnQueryNewsRecv(_dword context, _dword result, _dword languageID, const _char* first, const _char* second,
                         const _char* third, const void* rest, _dword count, const void* date) override
    {
        // The date arrives as an untyped pointer into which nothing promises alignment, so it is
        // copied into a local before a field is read.
        Tessik::SystemTime time;
        std::memcpy(&time, date, sizeof(time));
        std::wstring restText;
        for (_dword i = 0; i < count; i++)
            restText += std::to_wstring(static_cast<const _byte*>(rest)[i]) + L",";
        mEvents.push_back(L"News ctx=" + std::to_wstring(context) + L" result=" + std::to_wstring(result) +
                          L" lang=" + std::to_wstring(languageID) + L" " + PartText(first) + L" " +
                          PartText(second) + L" " + PartText(third) + L" rest=" + restText + L" year=" +
                          std::to_wstring(time.mYear));
    }

    std::vector<std::wstring> mEvents;
};

class NewsTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        _NEWS_SERVER = 5,
        _LANGUAGE = 0x0409,
    };

    // The base set-up and Start must come before the calls on mFramework. The language set here is
    // the one the query sends, and the single server record gives the query a news server to
    // choose.
    void SetUp() override
    {
        ClientFrameworkTest::SetUp();
        Start();
        mFramework->SetUI(&mNewsUI);
        mFramework->SetClientInfo(1, 2, 3, 4, _LANGUAGE);
        ReportServers({ Record(ServerID(0, _NEWS_SERVER), NewsClient::_SERVER_TYPE, 1) });
    }

    // An answer with text after its fixed part, announcing textBytes bytes.
    static Message Answer(_dword context, const std::vector<_byte>& text, _dword textBytes)
    {
        // The fixed part is 8 bytes of header, 4 of result, 9 words and the 4-byte text length, 34
        // in all. After the language, the words are the date: year, month, day of the week, day,
        // hour, minute, second and millisecond. The length is written as given, not taken from the
        // text, so a test can announce a wrong one.
        Message m;
        m.Header(2, context).Dword(102000).Word(_LANGUAGE).Word(2026).Word(12).Word(4).Word(24).Word(19).Word(5).Word(
            7).Word(42);
        m.Dword(textBytes);
        m.mBytes.insert(m.mBytes.end(), text.begin(), text.end());
        return m;
    }

    // The message is placed at the end of readable memory, so a read past its length crashes the
    // test instead of passing unnoticed. The buffer has to live until OnReceive returns.
    void Deliver(const Message& m, _byte protoType = NewsClient::_PROTO_TYPE)
    {
        const QLUID sender = ServerID(0, _NEWS_SERVER);
        GuardedBuffer guarded;
        Packets().OnReceive(&sender, guarded.Place(m.mBytes, m.mBytes.size()), (_dword) m.mBytes.size(), protoType, 1);
    }

    NewsUI mNewsUI;
};

// Writes each unit low byte first, as the text is laid out in a message: 0x0109 becomes the bytes
// 9, 1.
std::vector<_byte> Units(std::initializer_list<_word> units)
{
    std::vector<_byte> bytes;
    for (_word u : units)
    {
        bytes.push_back((_byte) u);
        bytes.push_back((_byte) (u >> 8));
    }
    return bytes;
}

}

// A string counts only when its two-byte terminator is there: in 'A', 0, 'B' the last unit is
// dropped and not even given as rest, and the bytes 'A', 0, 0 hold only half a terminator and give
// nothing. In the first case three strings are followed by two units, so the rest is 4 bytes. A
// lone terminator gives its empty string as the second part, with the first null, whereas the same
// two bytes followed by one more give it as the first.
TEST(NewsText, SplitsUpToThreeStringsAndGivesTheRestWhileEveryStringHasItsNul)
{
    const struct
    {
        std::vector<_byte> mText;
        const wchar_t* mParts;
    } cases[] = {
        { Units({ 'A', 0, 'B', 0, 'C', 0, 0x0201, 0x0403 }), L"[A] [B] [C] 4" },
        { Units({ 'A', 0 }), L"[A] null null 0" },
        { Units({ 0 }), L"null [] null 0" },
        { { 'A', 0, 0 }, L"null null null 0" },
        { { 0, 0, 'x' }, L"[] null null 1" },
        { Units({ 'A', 'B' }), L"null null null 0" },
        { Units({ 'A', 0, 'B' }), L"[A] null null 0" },
        { Units({ 'A', 'B', 0, 0, 'C', 0 }), L"[AB] [] [C] 0" },
        { {}, L"null null null 0" },
    };
    for (const auto& c : cases)
    {
        // A new guarded buffer per case puts the end of the text right at the end of readable
        // memory, so a search for a terminator cannot run on unnoticed.
        GuardedBuffer guarded;
        const _byte* base = guarded.Place(c.mText, c.mText.size());
        EXPECT_EQ(c.mParts, SplitText(c.mText, base));
    }
}

TEST_F(NewsTest, TheQueryAsksTheChosenNewsServerInTheClientsLanguage)
{
    EXPECT_EQ(1u, Requests().QueryNews(77, 0));
    ASSERT_EQ(1u, mLink->mCalls.size());
    EXPECT_EQ(L"ToServer id=5 proto=11 version=1 length=10 route=0", mLink->mCalls[0]);
    // The query is 1 + 1 + 2 + 4 + 2 = 10 bytes and ends in the language, 0x0409, which the log
    // shows as 1033.
    const std::vector<_byte> expected = Message().Byte(1).Byte(2).Word(0).Dword(77).Word(_LANGUAGE).mBytes;
    EXPECT_EQ(std::string(expected.begin(), expected.end()), mLink->mSent[0]);
    ASSERT_EQ(1u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Query news, LangID: 1033")) << mLog.mLines[0];
}

TEST_F(NewsTest, AnAnswerHandsOverItsPartsAndItsDateReadWithinItsLength)
{
    // Eight units make the 16 bytes logged as Len. The three strings with their terminators take
    // seven of them, and the last, 0x0109, is handed over as the rest bytes 9 and 1.
    const std::vector<_byte> text = Units({ 'H', 'i', 0, 'A', 0, 'B', 0, 0x0109 });
    Deliver(Answer(77, text, (_dword) text.size()));
    EXPECT_EQ(std::vector<std::wstring>{ L"News ctx=77 result=102000 lang=1033 [Hi] [A] [B] rest=9,1, year=2026" },
              mNewsUI.mEvents);
    ASSERT_EQ(1u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"OnQueryNewsRecv, LangID: 1033,Len: 16, "
                                                      L"Date: 2026-12-24 19-05-07(0042)"))
        << mLog.mLines[0];

    // An answer with no text at all.
    mNewsUI.mEvents.clear();
    Deliver(Answer(3, {}, 0));
    EXPECT_EQ(std::vector<std::wstring>{ L"News ctx=3 result=102000 lang=1033 null null null rest= year=2026" },
              mNewsUI.mEvents);
}

// The announced length must match exactly, so a text one byte longer than announced is dropped
// just like one that is too short. The expected size is 34 plus the announced length: 39 for 5 and
// 37 for 3. For 0xFFFFFFFF the sum wraps in 32 bits and is logged as 33.
TEST_F(NewsTest, AnAnswerWhoseTextIsNotTheAnnouncedLengthIsDropped)
{
    const std::vector<_byte> text = Units({ 'A', 0 });
    const struct
    {
        Message mMessage;
        const wchar_t* mLine;
    } cases[] = {
        { [] { Message m = Answer(1, {}, 0); m.mBytes.pop_back(); return m; }(), L"Length Should be 34, but 33" },
        { Answer(1, text, 5), L"Length Should be 39, but 38" },
        { Answer(1, text, 3), L"Length Should be 37, but 38" },
        { Answer(1, text, 0xFFFFFFFF), L"Length Should be 33, but 38" },
    };
    for (const auto& c : cases)
    {
        mLog.mLines.clear();
        Deliver(c.mMessage);
        EXPECT_TRUE(mNewsUI.mEvents.empty());
        ASSERT_EQ(1u, mLog.mLines.size());
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(c.mLine)) << mLog.mLines[0];
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Function OnQueryNewsRecv, Packet: NP_QueryNews_Res"));
    }
    mLog.mLines.clear();
    // An operation the news client does not know is logged by its number and goes no further.
    Deliver(Message().Header(9, 0));
    ASSERT_EQ(1u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Unknown Oper: 9")) << mLog.mLines[0];
}

TEST_F(NewsTest, TheStatusReportGoesToTheMasterLobbyByTypeAndWhatComesBackIsIgnored)
{
    Tessik::Address address = Loopback(7000);
    EXPECT_EQ(1u, Requests().ReportGameServerStatus(1, 2, 3, 4, 5, &address));
    ASSERT_EQ(1u, mLink->mCalls.size());
    EXPECT_EQ(L"ByType type=1 proto=2 version=1 length=44 route=3", mLink->mCalls[0]);
    // The header and seven dwords fill 8 + 28 = 36 bytes, which is where the 8-byte address goes
    // to make 44. The resize must come before the copy, because it makes the room for it.
    Message expected = Message().Header(11, 0).Dword(0x2000).Dword(28).Dword(1).Dword(2).Dword(3).Dword(4).Dword(5);
    expected.mBytes.resize(44);
    std::memcpy(&expected.mBytes[36], &address, sizeof(address));
    EXPECT_EQ(std::string(expected.mBytes.begin(), expected.mBytes.end()), mLink->mSent[0]);
    ASSERT_EQ(1u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"ReportGameServerStatus, IPAddr: tcp://127.0.0.1:7000"))
        << mLog.mLines[0];

    mLog.mLines.clear();
    // Unlike an unknown news operation, these leave no log line, not even the empty message, which
    // is too short for a header.
    Deliver(Message().Header(12, 0).Dword(1), MLPClient::_PROTO_TYPE);
    Deliver(Message(), MLPClient::_PROTO_TYPE);
    EXPECT_TRUE(mLog.mLines.empty());
}
