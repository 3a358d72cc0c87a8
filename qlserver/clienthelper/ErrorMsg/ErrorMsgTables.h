// The built-in rows of the result-message service: for each language with a
// table, its result codes and texts in the order they are inserted, and the
// message keys with their readable names.
#pragma once

#include "Common/TessikTypes.h"

namespace ClientHelpClass
{

struct ResultText
{
    _dword m_Code;
    const _char* m_Text;
};

// One language's rows.
struct LanguageRows
{
    _dword m_Language;
    const ResultText* m_Rows;
    _dword m_Count;
};

struct MessageKeyName
{
    const _char* m_Key;
    const _char* m_Name;
};

struct BuiltInTables
{
    // The languages with a table, each once.
    const LanguageRows* m_Languages;
    _dword m_LanguageCount;
    const MessageKeyName* m_MessageNames;
    _dword m_MessageNameCount;
};

// The rows, constant for the life of the process.
const BuiltInTables& GetBuiltInTables();

}
