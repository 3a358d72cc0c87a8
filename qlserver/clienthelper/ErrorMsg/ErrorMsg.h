// ClientHelpClass::ErrorMsg: the result-message tables behind IErrorMsg. The
// tables are filled once by the constructor from the built-in rows and never
// change; only the current language does. The process-wide instance and its
// use count belong to CreateErrorMsg and Release; nothing here is locked.
#pragma once

#include "qlserver/clienthelper/ErrorMsg/IErrorMsg.h"

#include "Common/Hash.h"

namespace ClientHelpClass
{

class ErrorMsg final : public IErrorMsg
{
public:
    // The engine's language ids that have a table: English, the fallback of
    // every look-up, and Simplified Chinese.
    static constexpr _dword _LANGUAGE_ENGLISH = 1;
    static constexpr _dword _LANGUAGE_SIMPLIFIED_CHINESE = 3;

    // Every built-in table filled; English current.
    ErrorMsg();
    // Destroys every table. Destroying the process-wide instance also forgets
    // it and its use count.
    ~ErrorMsg();

    ErrorMsg(const ErrorMsg&) = delete;
    ErrorMsg& operator=(const ErrorMsg&) = delete;

    Tessik::String* BuildErrorMsg(Tessik::String* storage, _dword code) override;
    _dword GetLanguage() override;
    _bool SetLanguage(_dword language) override;
    Tessik::String* BuildMessageName(Tessik::String* storage, const _char* key) override;
    void Release() override;
    void Destroy(_dword flags) override;

    // The message code of a key: the protocol number of its first two
    // characters (any case; "ip" 3, "ap" 4, "sp" 5, "cp" 6, "bp" 7, "gp" 9,
    // "mp" 10, "np" 11, "ep" 15) times 100 plus the decimal number after
    // them, read as the C library reads it (0 without digits). 0 for any
    // other protocol, a shorter key and a null key.
    static _dword MessageCodeOf(const _char* key);

private:
    typedef Tessik::Hash<_dword, Tessik::String> TextTable;
    typedef Tessik::Hash<_dword, TextTable*> LanguageTables;

    static _dword ProtocolNumberOf(const _char* key);
    void AddMessageNames();
    void AddLanguages();
    // The text of the first row of code in language's table; the empty text
    // without that table or row.
    const _char* FindText(_dword language, _dword code) const;

    _dword m_Language;
    LanguageTables m_Languages;
    TextTable m_MessageNames;
};

}
