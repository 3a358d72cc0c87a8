/*
 * Fills hash tables from the built-in rows at construction and answers look-ups from them. A
 * result code is searched in the current language's table, then in the English one; a message key
 * is first turned into a number, by the same function that numbered the built-in names. Unknown
 * input ends as the empty text.
 */
#include "qlserver/clienthelper/ErrorMsg/ErrorMsg.h"

#include "qlserver/clienthelper/ErrorMsg/ErrorMsgTables.h"
#include "qlserver/clienthelper/ErrorMsg/SharedErrorMsg.h"

#include <new>
#include <wchar.h>

namespace ClientHelpClass
{

namespace
{

const _dword _LANGUAGE_BUCKETS = 10;
const _dword _TEXT_BUCKETS = 67;

// A protocol's two-letter key prefix and its number.
struct ProtocolPrefix
{
    _char m_Letters[3];
    _dword m_Number;
};

// The letters must be lower case, because ProtocolNumberOf lowers the key's characters before
// comparing.
const ProtocolPrefix sProtocolPrefixes[] = {
    { L"ip", 3 }, { L"ap", 4 }, { L"sp", 5 }, { L"cp", 6 }, { L"bp", 7 },
    { L"gp", 9 }, { L"mp", 10 }, { L"np", 11 }, { L"ep", 15 },
};

}

ErrorMsg::ErrorMsg() : m_Language(_LANGUAGE_ENGLISH), m_Languages(_LANGUAGE_BUCKETS), m_MessageNames(_TEXT_BUCKETS)
{
    AddMessageNames();
    AddLanguages();
}

ErrorMsg::~ErrorMsg()
{
    // The map holds plain pointers, so the tables from AddLanguages are freed here.
    for (LanguageTables::Iterator it = m_Languages.GetHead(); it.Valid(); ++it)
        delete *it;
    SharedErrorMsg::Forget(this);
}

void ErrorMsg::AddMessageNames()
{
    const BuiltInTables& tables = GetBuiltInTables();
    for (_dword i = 0; i < tables.m_MessageNameCount; i++)
    {
        const _dword code = MessageCodeOf(tables.m_MessageNames[i].m_Key);
        // Code 0 stands for an unreadable key; keeping it out of the table makes BuildMessageName
        // find nothing for such a key.
        if (code != 0)
            m_MessageNames.Insert(code, tables.m_MessageNames[i].m_Name);
    }
}

void ErrorMsg::AddLanguages()
{
    const BuiltInTables& tables = GetBuiltInTables();
    for (_dword i = 0; i < tables.m_LanguageCount; i++)
    {
        const LanguageRows& language = tables.m_Languages[i];
        TextTable* texts = new (std::nothrow) TextTable(_TEXT_BUCKETS);
        // A language whose table cannot be allocated is left out: SetLanguage then returns 0 for
        // it and look-ups use English.
        if (texts == _null)
            continue;
        for (_dword row = 0; row < language.m_Count; row++)
            texts->Insert(language.m_Rows[row].m_Code, language.m_Rows[row].m_Text);
        m_Languages.Insert(language.m_Language, texts);
    }
}

const _char* ErrorMsg::FindText(_dword language, _dword code) const
{
    LanguageTables::Iterator table = m_Languages.Find(language);
    if (!table.Valid())
        return Tessik::StringQuery::EmptyText();
    TextTable::Iterator row = (*table)->Find(code);
    return row.Valid() ? row->Text() : Tessik::StringQuery::EmptyText();
}

Tessik::String* ErrorMsg::BuildErrorMsg(Tessik::String* storage, _dword code)
{
    const _char* text = FindText(m_Language, code);
    // A missing table, a missing row and an empty text all look the same here, and each leads to
    // the English text.
    if (text[0] == 0)
        text = FindText(_LANGUAGE_ENGLISH, code);
    return new (storage) Tessik::String(text);
}

_dword ErrorMsg::GetLanguage()
{
    return m_Language;
}

_bool ErrorMsg::SetLanguage(_dword language)
{
    const _bool known = m_Languages.Find(language).Valid();
    // An unknown language does not keep the previous one; it switches to English.
    m_Language = known ? language : _LANGUAGE_ENGLISH;
    return known;
}

Tessik::String* ErrorMsg::BuildMessageName(Tessik::String* storage, const _char* key)
{
    TextTable::Iterator name = m_MessageNames.Find(MessageCodeOf(key));
    return new (storage) Tessik::String(name.Valid() ? name->Text() : Tessik::StringQuery::EmptyText());
}

_dword ErrorMsg::ProtocolNumberOf(const _char* key)
{
    // Ensures that both characters exist before they are read.
    if (Tessik::StringQuery::LengthWithin(key, 2) < 2)
        return 0;
    const _char first = Tessik::StringQuery::ToLower(key[0]);
    const _char second = Tessik::StringQuery::ToLower(key[1]);
    for (const ProtocolPrefix& prefix : sProtocolPrefixes)
    {
        if (prefix.m_Letters[0] == first && prefix.m_Letters[1] == second)
            return prefix.m_Number;
    }
    return 0;
}

_dword ErrorMsg::MessageCodeOf(const _char* key)
{
    if (key == _null)
        return 0;
    const _dword protocol = ProtocolNumberOf(key);
    if (protocol == 0)
        return 0;
    // For "ip7" this is 3 * 100 + 7 = 307; for "EP12", 15 * 100 + 12 = 1512.
    return protocol * 100 + (_dword) ::wcstol(key + 2, _null, 10);
}

void ErrorMsg::Release()
{
    SharedErrorMsg::ReleaseReference();
}

void ErrorMsg::Destroy(_dword flags)
{
    // Without bit 0 only the destructor runs and the memory stays with the caller; either way the
    // destructor calls Forget.
    if ((flags & 1) != 0)
        delete this;
    else
        this->~ErrorMsg();
}

}
