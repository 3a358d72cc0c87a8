/*
 * Gives the settings block its defaults and tests language ids against its list. The constructor
 * puts two ids in that list, so the empty case of AllowsLanguage arises once something has emptied
 * it.
 */
#include "VKShell/Settings/LaunchSettings.h"

// Members are initialised in their declaration order, which this list follows. Keep both in step
// when a setting is added, since a member of a plain type left out here would start with an
// undefined value.
LaunchSettings::LaunchSettings()
    : mGameVersion(0), mLanguageCode(L"en_us"), mISAddress(), mDSAddress(), mGSAddress(), mGLSAddress(),
      mWindowX(0), mWindowY(0), mWindowWidth(0), mWindowHeight(0),
      mMultiShell(0), mEnableCheat(0), mDownloadPDB(0), mKeepOldFile(0), mNoPackage(0), mNoBackDownload(0),
      mNoShare(0), mNoLogin(0), mFastRun(0),
      mMaximized(0), mFirstTimePlay(0), mEnableTutorial(0), mObstacleFade(1), mDetail(1), mCombatText(0),
      mCombatHealth(0), mSwapMouseButton(0), mHPDisplay(0), mMute(0), mMusicVolume(80), mSoundVolume(80),
      mCharacterShadow(1), mTextureDensity(2), mFSAALevel(0), mVSync(0), mAnisotropicSampler(1),
      mEnableQualityAlpha(1), mEnableBufferState(1), mEnableFog(1), mMinimapWidth(1), mMinimapHeight(1),
      mAllowedLanguages(20, 10)
{
    mAllowedLanguages.Append(_LANGUAGE_EN_US);
    mAllowedLanguages.Append(_LANGUAGE_TR_TR);
}

_bool LaunchSettings::AllowsLanguage(_dword id) const
{
    // An empty list restricts nothing; without this test the loop would find no match and refuse
    // every language.
    if (mAllowedLanguages.Number() == 0)
        return _true;
    for (_dword i = 0; i < mAllowedLanguages.Number(); i++)
        if ((_dword) mAllowedLanguages[i] == id)
            return _true;
    return _false;
}
