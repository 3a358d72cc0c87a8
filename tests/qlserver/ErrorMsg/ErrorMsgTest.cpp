// The result-message service: texts by language with the English fallback,
// message names by key, the process-wide instance, its slots called the way a
// module of the other compiler calls them, and the result names that the
// launcher's message texts are keyed by.
#include "qlserver/clienthelper/ErrorMsg/ErrorMsg.h"
#include "qlserver/clienthelper/ErrorMsg/ErrorMsgTables.h"
#include "qlserver/clienthelper/ErrorMsg/SharedErrorMsg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using ClientHelpClass::ErrorMsg;
using ClientHelpClass::IErrorMsg;
using ClientHelpClass::SharedErrorMsg;

namespace
{

const _dword _ENGLISH = ErrorMsg::_LANGUAGE_ENGLISH;
const _dword _CHINESE = ErrorMsg::_LANGUAGE_SIMPLIFIED_CHINESE;
const wchar_t* const _WRONG_PASSWORD_CHINESE = L"\u5bc6\u7801\u4e0d\u6b63\u786e\uff0c\u8bf7\u91cd\u8bd5\u3002";

// Copies by the string's own length and not up to a NUL, so a wrong length shows up in a
// comparison.
std::wstring Text(const Tessik::String& text)
{
    return std::wstring(text.Text(), text.Length());
}

// Every test leaves the process without an instance.
class ErrorMsgTest : public ::testing::Test
{
protected:
    // Each call drops one reference, so the loop also clears what a test left behind when an
    // assertion ended it early. Without it the next test would get the old instance with its
    // language.
    void TearDown() override
    {
        while (SharedErrorMsg::Get() != _null)
            ReleaseErrorMsg();
    }
};

}

TEST_F(ErrorMsgTest, ACodeGivesTheTextOfTheCurrentLanguageElseTheEnglishName)
{
    const struct
    {
        _dword language;
        _dword code;
        const wchar_t* text;
    } cases[] = {
        { _ENGLISH, 104062, L"AP_E_ValidateUserNameNotExist" },
        { _ENGLISH, 104061, L"AP_E_ValidatePasswordError" },
        { _CHINESE, 104061, _WRONG_PASSWORD_CHINESE },
        { _CHINESE, 105050, L"session \u66f4\u65b0\u6210\u529f" },
        { _CHINESE, 104062, L"AP_E_ValidateUserNameNotExist" }, // no Chinese row: English
        { _ENGLISH, 107400, L"E_MP_CANCEL_MATCH_SUCCESS" },     // the first of three rows
        { _ENGLISH, 101080, L"AP_E_ModifyUserNameNotExist" },   // the stray code among the account rows
        { _ENGLISH, 104080, L"" },
        { _ENGLISH, 999, L"" },
        { _CHINESE, 999, L"" },
        { _ENGLISH, 3, L"Timeout" },
        { _ENGLISH, 30001, L"Timeout" },
        { _ENGLISH, 113041, L"E_VKDP_CHECKRESULT_SUCCESS" },
        { _ENGLISH, 104000, L"AP_E_Info_Succ" },
        { _ENGLISH, 102001, L"NP_E_QueryNews_Fail" },
    };
    // One object serves all cases, so the language changes back and forth between lookups and a
    // text kept from an earlier language would show.
    ErrorMsg messages;
    for (const auto& c : cases)
    {
        // A refused language would make English current and the lookup below would then test the
        // wrong table, so the test stops here instead.
        ASSERT_TRUE(messages.SetLanguage(c.language));
        EXPECT_EQ(std::wstring(c.text), Text(messages.GetErrorMsg(c.code))) << c.language << "/" << c.code;
    }
}

TEST_F(ErrorMsgTest, ALanguageWithoutATableMakesEnglishCurrent)
{
    // Chinese is set again before 2 and before 0, because a refused language has to switch to
    // English and not just leave the current one. Starting from English, the two could not be told
    // apart.
    const struct
    {
        _dword language;
        _bool known;
        _dword current;
    } steps[] = {
        { _CHINESE, _true, _CHINESE }, { 2, _false, _ENGLISH }, { _CHINESE, _true, _CHINESE },
        { 0, _false, _ENGLISH },       { _ENGLISH, _true, _ENGLISH }, { 0xFFFFFFFF, _false, _ENGLISH },
    };
    ErrorMsg messages;
    EXPECT_EQ(_ENGLISH, messages.GetLanguage());
    for (const auto& step : steps)
    {
        EXPECT_EQ(step.known, messages.SetLanguage(step.language)) << step.language;
        EXPECT_EQ(step.current, messages.GetLanguage()) << step.language;
    }
    EXPECT_EQ(L"AP_E_ValidatePasswordError", Text(messages.GetErrorMsg(104061)));
}

TEST_F(ErrorMsgTest, AMessageKeyGivesItsNameByProtocolAndNumber)
{
    // The code is a base chosen by the two letters, in either case, plus the number: ip is 300, so
    // ip7 gives 307, and ap is 400, so ap10 gives 410. No digits count as 0, and a minus sign is
    // obeyed, so ip-7 gives 293. An unknown prefix gives 0. A code can be valid and still have no
    // name, as 601 for cp1.
    const struct
    {
        const wchar_t* key;
        _dword code;
        const wchar_t* name;
    } cases[] = {
        { L"ip7", 307, L"Query IS List request" },
        { L"IP7", 307, L"Query IS List request" },
        { L"iP7", 307, L"Query IS List request" },
        { L"ap10", 410, L"Query User Info response" },
        { L"ip10", 310, L"Query FS List response" },
        { L"ap1", 401, L"Register User request" },
        { L"ip07", 307, L"Query IS List request" },
        { L"ip 7", 307, L"Query IS List request" }, // white space before the number
        { L"ip+7x", 307, L"Query IS List request" }, // a sign, and nothing read after the digits
        { L"ip-7", 293, L"" },
        { L"cp1", 601, L"" },
        { L"ep3", 1503, L"" },
        { L"gp12", 912, L"" },
        { L"ip", 300, L"" },
        { L"ipx", 300, L"" },
        { L"i", 0, L"" },
        { L"x", 0, L"" },
        { L"xp7", 0, L"" },
        { L" ip7", 0, L"" },
        { L"", 0, L"" },
        { nullptr, 0, L"" },
    };
    ErrorMsg messages;
    for (const auto& c : cases)
    {
        const std::wstring key = c.key != nullptr ? c.key : L"(null)";
        EXPECT_EQ(c.code, ErrorMsg::MessageCodeOf(c.key)) << key;
        EXPECT_EQ(std::wstring(c.name), Text(messages.GetMessageName(c.key))) << key;
    }
}

TEST_F(ErrorMsgTest, TheProcessWideInstanceLivesUntilItsLastReferenceGoes)
{
    IErrorMsg* first = CreateErrorMsg();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CreateErrorMsg());
    // The language serves as a mark on this instance. A new one may get the same address, so the
    // English found further down, and not the pointer, shows that it was made afresh.
    first->SetLanguage(_CHINESE);

    first->Release();
    ASSERT_EQ(first, SharedErrorMsg::Get());
    EXPECT_EQ(_CHINESE, first->GetLanguage());

    ReleaseErrorMsg();
    EXPECT_EQ(nullptr, SharedErrorMsg::Get());
    ReleaseErrorMsg(); // none: nothing

    IErrorMsg* fresh = CreateErrorMsg();
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(fresh, SharedErrorMsg::Get());
    EXPECT_EQ(_ENGLISH, fresh->GetLanguage());
    fresh->Release();
    EXPECT_EQ(nullptr, SharedErrorMsg::Get());
}

TEST_F(ErrorMsgTest, AnInstanceDestroyedDirectlyIsForgottenWithItsReferences)
{
    IErrorMsg* first = CreateErrorMsg();
    ASSERT_EQ(first, CreateErrorMsg());
    // Two references are open here. Destroying the object has to clear the shared pointer and the
    // count together; a leftover count would keep the next instance alive after its single release
    // at the end.
    first->Destroy(1);
    EXPECT_EQ(nullptr, SharedErrorMsg::Get());
    ReleaseErrorMsg();

    IErrorMsg* fresh = CreateErrorMsg();
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(_ENGLISH, fresh->GetLanguage());
    ReleaseErrorMsg();
    EXPECT_EQ(nullptr, SharedErrorMsg::Get());
}

namespace
{

// A text result comes back through a hidden pointer that the caller passes
// first on the stack, behind the object in ECX.
typedef Tessik::String*(__thiscall* CodeTextSlot)(void* self, Tessik::String* result, _dword code);
typedef Tessik::String*(__thiscall* KeyTextSlot)(void* self, Tessik::String* result, const _char* key);
typedef _dword(__thiscall* NoArgumentSlot)(void* self);
typedef _dword(__thiscall* OneArgumentSlot)(void* self, _dword argument);

// Fetches a function from the table that the object's first pointer leads to. Nothing checks T
// against the slot, so a wrong type would pass its arguments wrongly and could upset the stack.
template <typename T>
T Slot(void* object, int index)
{
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<T>(table[index]);
}

// The text that a slot built into raw storage, destroyed afterwards.
template <typename S, typename A>
std::wstring CallTextSlot(void* object, int index, A argument)
{
    // The slot constructs its result in place, so it gets raw, aligned memory. A finished String
    // here would be overwritten without its destructor running. The text is copied out before the
    // explicit destructor call, which nothing else would make.
    alignas(Tessik::String) unsigned char storage[sizeof(Tessik::String)];
    Tessik::String* result = Slot<S>(object, index)(object, reinterpret_cast<Tessik::String*>(storage), argument);
    const std::wstring text = Text(*result);
    result->~String();
    return text;
}

}

TEST_F(ErrorMsgTest, TheSlotsSitWhereTheContractPutsThem)
{
    void* object = CreateErrorMsg();
    ASSERT_NE(nullptr, object);
    // A second reference, so that the first call of slot 4 leaves the instance alive and the
    // second one ends it.
    ASSERT_EQ(object, CreateErrorMsg());
    // The language is set through slot 2 before slot 1 reads it and slot 0 looks up a text, so a
    // swapped pair of slots shows as a wrong value.
    EXPECT_EQ(_true, Slot<OneArgumentSlot>(object, 2)(object, _CHINESE));
    EXPECT_EQ(_CHINESE, Slot<NoArgumentSlot>(object, 1)(object));
    EXPECT_EQ(std::wstring(_WRONG_PASSWORD_CHINESE), CallTextSlot<CodeTextSlot>(object, 0, 104061u));
    EXPECT_EQ(L"Query IS List request", CallTextSlot<KeyTextSlot>(object, 3, L"ip7"));

    Slot<NoArgumentSlot>(object, 4)(object);
    EXPECT_EQ(object, SharedErrorMsg::Get());
    Slot<NoArgumentSlot>(object, 4)(object);
    EXPECT_EQ(nullptr, SharedErrorMsg::Get());

    object = CreateErrorMsg();
    // Slot 5 destroys at once whatever the count, with the same argument 1 that Destroy gets
    // above.
    Slot<OneArgumentSlot>(object, 5)(object, 1);
    EXPECT_EQ(nullptr, SharedErrorMsg::Get());
}

namespace
{

// The keys of a launcher message file ("NAME = "text"" lines).
std::vector<std::string> MessageKeys(const std::string& path)
{
    std::vector<std::string> keys;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        const size_t end = line.find(" = \"");
        if (end != std::string::npos && line.compare(0, 2, "//") != 0)
            keys.push_back(line.substr(0, end));
    }
    return keys;
}

// Widens the key character by character, which is enough for plain ASCII names, and compares it
// with every English row. Row set 0 has to be the English one, which the test below asserts first.
bool IsResultName(const std::string& key)
{
    const ClientHelpClass::LanguageRows& english = ClientHelpClass::GetBuiltInTables().m_Languages[0];
    for (_dword i = 0; i < english.m_Count; i++)
    {
        if (std::wstring(key.begin(), key.end()) == english.m_Rows[i].m_Text)
            return true;
    }
    return false;
}

}

// A key that no result carries would never be shown: the launcher looks its
// texts up by the result's name.
TEST_F(ErrorMsgTest, EveryKeyOfTheLaunchersMessageTextsIsAResultName)
{
    ASSERT_EQ(ErrorMsg::_LANGUAGE_ENGLISH, ClientHelpClass::GetBuiltInTables().m_Languages[0].m_Language);
    for (const char* language : { "en_us", "tr_tr" })
    {
        const std::vector<std::string> keys =
            MessageKeys(std::string(LANGUAGE_TEXT_DIR) + "/" + language + "/ClientHelper.txt");
        // A missing file yields no keys, and the loop below would then pass without checking
        // anything.
        EXPECT_FALSE(keys.empty()) << language;
        for (const std::string& key : keys)
            EXPECT_TRUE(IsResultName(key)) << language << ": " << key;
    }
}

// The other way round: a result without a text shows its bare name to the
// player. Only these few results go without one on purpose.
TEST_F(ErrorMsgTest, EveryResultNameHasALauncherTextButTheFewShownByName)
{
    const std::set<std::wstring> shownByName = { L"AP_E_Info_AccountIDOccupied", L"AP_E_ModifyMoneyFail",
                                                 L"AP_E_XMLRCPServer_NotAvailable", L"AP_E_TS_NotAvailable",
                                                 L"CP_E_JoinRoom_ProductNotMatch" };
    const ClientHelpClass::LanguageRows& english = ClientHelpClass::GetBuiltInTables().m_Languages[0];
    for (const char* language : { "en_us", "tr_tr" })
    {
        std::set<std::wstring> keys;
        const std::string path = std::string(LANGUAGE_TEXT_DIR) + "/" + language + "/ClientHelper.txt";
        for (const std::string& key : MessageKeys(path))
            keys.insert(std::wstring(key.begin(), key.end()));
        for (_dword i = 0; i < english.m_Count; i++)
        {
            const std::wstring name = english.m_Rows[i].m_Text;
            const bool hasText = keys.count(name) != 0, shownAsName = shownByName.count(name) != 0;
            // Exactly one of the two must hold. A name without a text fails unless it is listed,
            // and a listed name fails once it gets a text, so the list has to be kept in step with
            // the message files of both languages.
            EXPECT_NE(hasText, shownAsName) << language << ": " << std::string(name.begin(), name.end());
        }
    }
}
