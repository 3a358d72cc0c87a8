// VKShellLanguage: the two UI string tables of the chosen language (the
// window's own texts and the lobby's result messages), read from the
// executable's embedded "TESSIKRES" resources under the logic name "Language".
// One instance lives around the modal window. Window thread; the shell thread
// only looks texts up while no language is being loaded.
#pragma once

#include "VKShell/Settings/LaunchSettings.h"

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Common/Singleton.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Formats/StringTable.h"
#include "Source/Common/Text/String.h"

// A language offered in the window: {display name, code}.
typedef Tessik::Pair<Tessik::String, Tessik::String> LanguageEntry;

class VKShellLanguage : public Tessik::Singleton<VKShellLanguage>
{
public:
    // Publishes the instance (asserts "sSingleton == _null"); two empty tables.
    VKShellLanguage();

    // Mounts the program's embedded resources as the archive ".exe" under the
    // logic name "Language" (it stays mounted until the shell removes it) and
    // appends the listed languages that the engine knows and that the launch
    // settings allow, in the list's order. Without a list: the one entry
    // {"English", "en_us"}.
    void LoadLanguageList(const LaunchSettings& settings, Tessik::Array<LanguageEntry>& languages);
    // Loads both tables of a language ("en_eu" reads the "en_us" files); when
    // either file is missing, both "en_us" tables instead. Returns the code
    // whose files were loaded: code itself, or "en_us" after the fallback.
    Tessik::String LoadStringTables(Tessik::StringPtr code);
    // The text of key, or key itself when the table has none or an empty one.
    Tessik::StringPtr GetShellUIText(Tessik::StringPtr key) const;
    Tessik::StringPtr GetClientHelperText(Tessik::StringPtr key) const;
    // After the window has closed: empties both tables and removes the
    // archive of the embedded resources.
    void Release();

private:
    void ResetTables();

    Tessik::StringTable mShellUI;
    Tessik::StringTable mClientHelper;
};
