// The allowed-language rule of the player settings, applied to every language
// code the launcher starts with.
#include "VKShell/Context/VKShellContext.h"

#include "Source/Common/System/System.h"

namespace
{

// The languages a disallowed code falls back to, in order of preference.
const _dword _FALLBACK_LANGUAGES[] = { 1, 2, 3, 4 };

}

Tessik::String VKShellContext::AllowedLanguage(Tessik::StringPtr code) const
{
    const Tessik::Language* language = Tessik::System::FindLanguage(code);
    if (language == _null || mLaunchSettings.AllowsLanguage(language->mID))
        return Tessik::String(code);
    for (_dword id : _FALLBACK_LANGUAGES)
        if (mLaunchSettings.AllowsLanguage(id))
            return Tessik::String(Tessik::System::FindLanguageById(id)->mCode);
    return Tessik::String(code);
}

void VKShellContext::KeepLanguageAllowed()
{
    mLaunchSettings.mLanguageCode = AllowedLanguage(mLaunchSettings.mLanguageCode);
}
