/*
 * Provides the language choices and the UI texts, all read through the resource manager.
 * LoadLanguageList mounts the embedded archive, which stays mounted until Release, and
 * LoadStringTables then fills the two tables that the Get calls search. A reload empties both
 * tables first, so texts of two languages do not mix.
 */
#include "VKShell/Language/VKShellLanguage.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace
{

// Stripped from both ends of codes and names: a list line en_us = "English" yields en_us and
// English.
const _char* const _LIST_TRIM = L"\" \t";

Tessik::IResourceManager* Resources()
{
    return Tessik::GetResourceManagerSingleton();
}

_bool LoadText(const _char* name, Tessik::TextReader& reader)
{
    Tessik::IResourceManager* resources = Resources();
    return resources != _null && resources->LoadResource(name, reader, _true);
}

// Loads both files of the language folder into the two readers; 1 when both loaded.
_bool LoadTableFiles(Tessik::StringPtr folder, Tessik::TextReader& clientHelper, Tessik::TextReader& shellUI)
{
    Tessik::String clientHelperName, shellUIName;
    clientHelperName.Format(L"Language\\%s\\ClientHelper.txt", folder.Text());
    shellUIName.Format(L"Language\\%s\\ShellUI.txt", folder.Text());
    // Both loads run before the results are combined, so a missing first file does not keep the
    // second from being read.
    const _bool clientHelperLoaded = LoadText(clientHelperName, clientHelper);
    const _bool shellUILoaded = LoadText(shellUIName, shellUI);
    return clientHelperLoaded && shellUILoaded;
}

Tessik::StringPtr TextOf(const Tessik::StringTable& table, Tessik::StringPtr key)
{
    const Tessik::StringTable::Entry* entry = table.Find(key);
    // An entry with empty text counts as missing, so the window shows the key instead of a blank.
    if (entry == _null || entry->mText[0] == 0)
        return key;
    return entry->mText;
}

}

VKShellLanguage::VKShellLanguage()
{
}

void VKShellLanguage::LoadLanguageList(const LaunchSettings& settings, Tessik::Array<LanguageEntry>& languages)
{
    // The mount comes before the list is read, because the list's path starts with the logic name
    // given here.
    if (Resources() != _null)
        Resources()->OpenPEResArchive(L".exe", L"Language", _null);
    Tessik::TextReader reader;
    if (!LoadText(L"Language\\LangList.txt", reader))
    {
        languages.Append(LanguageEntry(Tessik::String(L"English"), Tessik::String(L"en_us")));
        return;
    }
    reader.SetDelimiters(L"=");
    while (!reader.IsEnd())
    {
        Tessik::String code, name;
        reader.ReadToken(code);
        reader.ReadTokenInLine(name);
        // Trimming must precede FindLanguage, which gets the bare code without quotes or padding.
        code.TrimLeft(_LIST_TRIM);
        code.TrimRight(_LIST_TRIM);
        name.TrimLeft(_LIST_TRIM);
        name.TrimRight(_LIST_TRIM);
        const Tessik::Language* language = Tessik::System::FindLanguage(code);
        if (language != _null && settings.AllowsLanguage(language->mID))
            languages.Append(LanguageEntry(name, code));
    }
}

Tessik::String VKShellLanguage::LoadStringTables(Tessik::StringPtr code)
{
    ResetTables();
    Tessik::String result(code);
    // For en_eu only the folder changes: the en_us files are read, yet en_eu is returned.
    const Tessik::StringPtr folder = Tessik::StringQuery::Equals(code, L"en_eu") ? Tessik::StringPtr(L"en_us") : code;
    Tessik::TextReader clientHelper, shellUI;
    if (!LoadTableFiles(folder, clientHelper, shellUI))
    {
        // Fresh readers, since one file of the requested language may already sit in the first
        // pair. The result is not checked here, and en_us is returned either way.
        Tessik::TextReader fallbackClientHelper, fallbackShellUI;
        LoadTableFiles(L"en_us", fallbackClientHelper, fallbackShellUI);
        mClientHelper.Load(fallbackClientHelper);
        mShellUI.Load(fallbackShellUI);
        return Tessik::String(L"en_us");
    }
    mClientHelper.Load(clientHelper);
    mShellUI.Load(shellUI);
    return result;
}

Tessik::StringPtr VKShellLanguage::GetShellUIText(Tessik::StringPtr key) const
{
    return TextOf(mShellUI, key);
}

Tessik::StringPtr VKShellLanguage::GetClientHelperText(Tessik::StringPtr key) const
{
    return TextOf(mClientHelper, key);
}

void VKShellLanguage::ResetTables()
{
    mShellUI.Reset();
    mClientHelper.Reset();
}

void VKShellLanguage::Release()
{
    ResetTables();
    if (Resources() != _null)
        Resources()->RemoveArchive(L".exe");
}
