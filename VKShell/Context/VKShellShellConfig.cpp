// The player settings file "VKShell\ShellConfig.cfg": lines of a key, a bar
// and values, in the launcher's own archive. The password is stored protected
// for the current user; a value in any other form is the password itself and
// is rewritten protected at once.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Settings/VKShellPassword.h"
#include "VKShell/Settings/VKShellSettingsFile.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"

namespace
{

const _char* const _SHELL_CONFIG = L"VKShell\\ShellConfig.cfg";
const _dword _MAX_VALUES = 4;

// The game's settings in the order of the block and of the file.
struct GameSetting
{
    const _char* mKey;
    int LaunchSettings::*mField;
};

const GameSetting sGameSettings[] = {
    { L"firsttimeplay", &LaunchSettings::mFirstTimePlay },
    { L"enabletutorial", &LaunchSettings::mEnableTutorial },
    { L"obstaclefade", &LaunchSettings::mObstacleFade },
    { L"detail", &LaunchSettings::mDetail },
    { L"combattext", &LaunchSettings::mCombatText },
    { L"combathealth", &LaunchSettings::mCombatHealth },
    { L"swapmousebutton", &LaunchSettings::mSwapMouseButton },
    { L"hpdisplay", &LaunchSettings::mHPDisplay },
    { L"mute", &LaunchSettings::mMute },
    { L"musicvolume", &LaunchSettings::mMusicVolume },
    { L"soundvolume", &LaunchSettings::mSoundVolume },
    { L"charactershadow", &LaunchSettings::mCharacterShadow },
    { L"texturedensity", &LaunchSettings::mTextureDensity },
    { L"fsaalevel", &LaunchSettings::mFSAALevel },
    { L"vsync", &LaunchSettings::mVSync },
    { L"anisotropicsampler", &LaunchSettings::mAnisotropicSampler },
    { L"enablequalityalpha", &LaunchSettings::mEnableQualityAlpha },
    { L"enablebufferstate", &LaunchSettings::mEnableBufferState },
    { L"enablefog", &LaunchSettings::mEnableFog },
    { L"minimapwidth", &LaunchSettings::mMinimapWidth },
    { L"minimapheight", &LaunchSettings::mMinimapHeight },
    { L"maxmaized", &LaunchSettings::mMaximized },
};

// A line: the key (lower-cased) and up to four values as they stand.
struct SettingsLine
{
    Tessik::String mFields[1 + _MAX_VALUES];
    _dword mCount;

    const Tessik::String& Key() const { return mFields[0]; }
    const _char* Value(_dword index) const { return index + 1 < mCount ? (const _char*) mFields[index + 1] : L""; }
    int Number(_dword index) const { return Tessik::StringFormatter::StringToLong(Value(index)); }
};

_bool ReadSettingsLine(Tessik::TextReader& reader, SettingsLine& line)
{
    if (!VKShellSettingsFile::ReadFields(reader, line.mFields, 1 + _MAX_VALUES, line.mCount))
        return _false;
    line.mFields[0].Lowercase();
    return _true;
}

_bool ApplyGameSetting(LaunchSettings& settings, const SettingsLine& line)
{
    for (const GameSetting& setting : sGameSettings)
    {
        if (line.Key() != setting.mKey)
            continue;
        settings.*setting.mField = line.Number(0);
        return _true;
    }
    return _false;
}

// A known code that the allowed list does not hold falls back (the context's
// language rule); unknown codes are ignored.
void ApplyLanguage(VKShellContext& context, const _char* code)
{
    if (Tessik::System::FindLanguage(code) != _null)
        context.mLaunchSettings.mLanguageCode = context.AllowedLanguage(code);
}

void AppendLocalVersion(VKShellContext& context, const SettingsLine& line)
{
    context.mLocalVersions.Append(LocalVersionEntry(VKShellContext::ParseVersion(line.Value(0)),
                                                    Tessik::String(line.Value(1)), Tessik::String(line.Value(2))));
}

// One line "key|value\r\n"; values of any length are written whole.
void AppendField(Tessik::String& text, const _char* key, Tessik::StringPtr value)
{
    text += key;
    text += L"|";
    text += value;
    text += L"\r\n";
}

void AppendNumber(Tessik::String& text, const _char* key, int value)
{
    AppendField(text, key, Tessik::StringFormatter::LongToString(value));
}

void AppendLocalVersions(const VKShellContext& context, Tessik::String& text)
{
    for (_dword i = 0; i < context.mLocalVersions.Number(); i++)
    {
        const LocalVersionEntry& entry = context.mLocalVersions[i];
        const Tessik::String values =
            VKShellContext::FormatVersion(VersionOf(entry)) + L"|" + entry.mObject2 + L"|" + entry.mObject3;
        AppendField(text, L"localversion", values);
    }
}

// The account lines. A name that would break the line is not stored, and
// neither is its password then.
void AppendAccount(const VKShellContext& context, Tessik::String& text)
{
    if (context.mRememberName == 0)
    {
        if (context.mPublicPC != 0)
            AppendField(text, L"publicpc", L"true");
        return;
    }
    if (!VKShellSettingsFile::IsStorable(context.mUserName))
        return;
    AppendField(text, L"username", context.mUserName);
    if (context.mRememberPassword == 0)
        return;
    const Tessik::String stored = VKShellPassword::Protect(context.mPassword);
    if (stored.Length() != 0)
        AppendField(text, L"password", stored);
}

void AppendGameSettings(const LaunchSettings& settings, Tessik::String& text)
{
    AppendField(text, L"language", settings.mLanguageCode);
    for (const GameSetting& setting : sGameSettings)
        AppendNumber(text, setting.mKey, settings.*setting.mField);
}

void RememberName(VKShellContext& context, const _char* name)
{
    context.mUserName = name;
    context.mRememberName = 1;
}

// 1 when the stored value was in the protected form.
_bool RememberPassword(VKShellContext& context, const _char* stored)
{
    context.mRememberPassword = 1;
    return VKShellPassword::Reveal(stored, context.mPassword);
}

void ReadPair(const SettingsLine& line, int& first, int& second)
{
    first = line.Number(0);
    second = line.Number(1);
}

// Takes one line into the context; plainPassword is set when a password
// line was not in the protected form.
void ApplySettingsLine(VKShellContext& context, const SettingsLine& line, _bool& plainPassword)
{
    LaunchSettings& settings = context.mLaunchSettings;
    if (line.Key() == L"username")
        RememberName(context, line.Value(0));
    else if (line.Key() == L"password")
        plainPassword = !RememberPassword(context, line.Value(0));
    else if (line.Key() == L"publicpc")
        context.mPublicPC = Tessik::StringPtr(line.Value(0)) == L"true" ? 1 : 0;
    else if (line.Key() == L"theme")
        context.mTheme = line.Number(0);
    else if (line.Key() == L"language")
        ApplyLanguage(context, line.Value(0));
    else if (line.Key() == L"windowpos")
        ReadPair(line, settings.mWindowX, settings.mWindowY);
    else if (line.Key() == L"windowsize")
        ReadPair(line, settings.mWindowWidth, settings.mWindowHeight);
    else if (line.Key() == L"localversion")
        AppendLocalVersion(context, line);
    else
        ApplyGameSetting(settings, line);
}

}

void VKShellContext::LoadShellConfig()
{
    Tessik::TextReader reader;
    if (!VKShellSettingsFile::Load(_SHELL_CONFIG, reader))
        return;
    SettingsLine line;
    _bool plainPassword = _false;
    while (ReadSettingsLine(reader, line))
        ApplySettingsLine(*this, line, plainPassword);
    SortLocalVersions();
    if (plainPassword)
        SaveShellConfig();
}

void VKShellContext::SaveShellConfig()
{
    Tessik::String text;
    AppendLocalVersions(*this, text);
    AppendAccount(*this, text);
    AppendNumber(text, L"theme", mTheme);
    AppendGameSettings(mLaunchSettings, text);
    VKShellSettingsFile::Rewrite(_SHELL_CONFIG, text);
}
