/*
 * Gives the launcher's context its starting values and handles its version numbers. A version text
 * passes through a float into one packed integer with the major part on top, so plain integer
 * comparison orders versions. The lobby list is sorted upwards and the local list downwards;
 * GetLatestVersion takes the last lobby entry, so SortLobbyVersions has to run after the list
 * changes.
 */
#include "VKShell/Context/VKShellContext.h"

#include "Common/QuickSort.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"

namespace
{

const _dword _NONE = 0;

_bool VersionBelow(const _dword& a, const _dword& b)
{
    return a < b;
}

_bool LocalVersionNewer(const LocalVersionEntry& a, const LocalVersionEntry& b)
{
    return VersionOf(a) > VersionOf(b);
}

}

VKShellContext::VKShellContext()
    : mDialog(_null), mManifestTaskID(_NONE), mGameMainTaskID(_NONE), mTheme(0),
      mDebugLibrary(0), mDebugResource(0), mDebugUpdate(0), mCompressPacket(0), mVersionListReceived(0),
      mRememberName(0), mRememberPassword(0), mPublicPC(0), mNoNews(0), mQuitPending(0), mStartRequested(0),
      mLoading(0), mNewsURLFormat(L"https://news.velkor.net/news/index_%s.html"),
      mStartFolder(Tessik::FileSystem::GetCurrentDir()), mGameFolder(L"VELKOR"),
      mFramework(_null), mGameMain(_null), mGameLibrary(_null),
      mISAddresses(20, 10), mFSAddresses(20, 10), mLobbyVersions(20, 10), mLocalVersions(20, 10),
      mShellProcedure(_null)
{
    SetDefaultLanguage();
}

void VKShellContext::SetDefaultLanguage()
{
    const _dword language = Tessik::System::GetLanguageFromLangID(::GetUserDefaultLangID());
    const Tessik::Language* entry = Tessik::System::FindLanguageById(language);
    // A system language missing from the table leaves the launch settings' own code in place.
    if (entry != _null)
        mLaunchSettings.mLanguageCode = entry->mCode;
}

_dword VKShellContext::ParseVersion(float value)
{
    // The 0.5 rounds to the nearest thousandth, since a float may lie just under its decimal
    // value. For 1.25, 1250.5 truncates to 1250, minor is 250 and the result is 0x000100FA.
    const _dword minor = ((_dword) (long long) (value * 1000.0f + 0.5f)) % 1000;
    const _dword major = (_dword) (long long) value;
    return (major << 16) | minor;
}

_dword VKShellContext::ParseVersion(const _char* text)
{
    return ParseVersion(Tessik::StringFormatter::StringToFloat(text));
}

Tessik::String VKShellContext::FormatVersion(_dword version)
{
    // Three digits keep the minor part reversible: major 1, minor 5 gives "1.005", whereas "1.5"
    // would parse back as minor 500.
    return Tessik::StringFormatter::FormatString(L"%d.%.3d", version >> 16, version & 0xFFFF);
}

_bool VKShellContext::IsLobbyVersion(_dword version) const
{
    return mDebugUpdate == 0 && ListsLobbyVersion(version);
}

_bool VKShellContext::ListsLobbyVersion(_dword version) const
{
    for (_dword i = 0; i < mLobbyVersions.Number(); i++)
        if (mLobbyVersions[i] == version)
            return _true;
    return _false;
}

Tessik::String VKShellContext::GetLatestVersion() const
{
    if (mLobbyVersions.Number() == 0)
        return Tessik::String(L"latest");
    return FormatVersion(mLobbyVersions[mLobbyVersions.Number() - 1]);
}

void VKShellContext::SortLobbyVersions()
{
    Tessik::QuickSort(mLobbyVersions, VersionBelow);
}

void VKShellContext::SortLocalVersions()
{
    Tessik::QuickSort(mLocalVersions, LocalVersionNewer);
}

void VKShellContext::StartShellThread(HWND window)
{
    TESSIK_ASSERT( mShellThread.Create( 1 ) );
    // The handle fits the 32-bit argument because Windows keeps window handles to 32 significant
    // bits.
    mShellThread.AddUpdateFunc(mShellProcedure, (_dword) (DWORD_PTR) window, 0);
}
