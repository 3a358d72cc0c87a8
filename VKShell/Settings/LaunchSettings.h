// LaunchSettings: the 212-byte block of settings that the game library receives
// by address and that the launcher saves back after the game has run. Its layout
// is shared with a separately built module: every offset is fixed.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

#include <stddef.h>

#pragma pack(push, 4)

// Packing to 4 bytes leaves the members back to back: the language code fills bytes 4 to 16, the
// four addresses 8 bytes each up to 48, and the int and _dword settings 4 bytes each up to 188. A
// new, removed or resized member moves everything after it, so the module that receives the block
// must change with it.
struct LaunchSettings
{
    // The enumerators take no room in the block; they are the ids the constructor allows from the
    // start.
    enum
    {
        _LANGUAGE_EN_US = 1,
        _LANGUAGE_TR_TR = 8,
    };

    LaunchSettings();

    // 1 when the allowed-language list holds the language id, or is empty.
    _bool AllowsLanguage(_dword id) const;

    _dword mGameVersion;
    Tessik::String mLanguageCode;
    Tessik::Address mISAddress;
    Tessik::Address mDSAddress;
    Tessik::Address mGSAddress;
    Tessik::Address mGLSAddress;
    int mWindowX;
    int mWindowY;
    int mWindowWidth;
    int mWindowHeight;
    _dword mMultiShell;
    _dword mEnableCheat;
    _dword mDownloadPDB;
    // Non-zero makes SelfUpdate return 1 before it looks at the manifest, so the running launcher
    // stays.
    _dword mKeepOldFile;
    _dword mNoPackage;
    // Non-zero makes PrepareProgress leave the bars and the background percentage as they are.
    _dword mNoBackDownload;
    _dword mNoShare;
    // Non-zero makes a started session show the login text in a message box instead of posting the
    // start of the game.
    _dword mNoLogin;
    // Non-zero makes DecideVersion post the login at once, without server versions, local check or
    // downloads.
    _dword mFastRun;
    int mMaximized;
    int mFirstTimePlay;
    int mEnableTutorial;
    int mObstacleFade;
    int mDetail;
    int mCombatText;
    int mCombatHealth;
    int mSwapMouseButton;
    int mHPDisplay;
    int mMute;
    int mMusicVolume;
    int mSoundVolume;
    int mCharacterShadow;
    int mTextureDensity;
    int mFSAALevel;
    int mVSync;
    int mAnisotropicSampler;
    int mEnableQualityAlpha;
    int mEnableBufferState;
    int mEnableFog;
    int mMinimapWidth;
    int mMinimapHeight;
    // Takes the last 24 bytes, 188 to 212; a change in the size of Array breaks the block as
    // surely as a new member.
    Tessik::Array<int> mAllowedLanguages;
};

#pragma pack(pop)

// These checks stop the build when a size or a checked offset moves. Two neighbours of equal size
// swapped between checked offsets, such as mDetail and mCombatText, still pass, so the order there
// has to be kept by hand.
static_assert(sizeof(LaunchSettings) == 212, "LaunchSettings is 212 bytes");
static_assert(offsetof(LaunchSettings, mLanguageCode) == 4, "language code");
static_assert(offsetof(LaunchSettings, mISAddress) == 16, "index-server address");
static_assert(offsetof(LaunchSettings, mDSAddress) == 24, "data-server address");
static_assert(offsetof(LaunchSettings, mGSAddress) == 32, "game-server address");
static_assert(offsetof(LaunchSettings, mGLSAddress) == 40, "guild-server address");
static_assert(offsetof(LaunchSettings, mWindowX) == 48, "window x");
static_assert(offsetof(LaunchSettings, mWindowHeight) == 60, "window height");
static_assert(offsetof(LaunchSettings, mMultiShell) == 64, "multishell");
static_assert(offsetof(LaunchSettings, mEnableCheat) == 68, "enablecheat");
static_assert(offsetof(LaunchSettings, mFastRun) == 96, "fastrun");
static_assert(offsetof(LaunchSettings, mMaximized) == 100, "maxmaized");
static_assert(offsetof(LaunchSettings, mMusicVolume) == 140, "musicvolume");
static_assert(offsetof(LaunchSettings, mMinimapHeight) == 184, "minimapheight");
static_assert(offsetof(LaunchSettings, mAllowedLanguages) == 188, "allowed languages");
