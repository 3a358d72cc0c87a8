// VKShellContext: the launcher's one context object, built on the entry point's
// stack. The window thread and the shell thread read and write its plain
// members without a lock: each flag is written by one side and polled by the
// other, and strings are written before the flag that publishes them.
#pragma once

#include "Common/Array.h"
#include "Common/Singleton.h"
#include "Common/TessikTypes.h"
#include "Common/Triple.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Thread.h"
#include "Source/Network/Sockets/Address.h"
#include "VKShell/Settings/LaunchSettings.h"

#include <windows.h>

namespace QLClientHelper1 { class IClientFramework; }
namespace Tessik { class Library; }
class GameMain;

// A version present on disk: {packed version, manifest file name, manifest MD5 text}.
typedef Tessik::Triple<_dword, Tessik::String, Tessik::String> LocalVersionEntry;

// The packed version of an entry.
inline _dword VersionOf(const LocalVersionEntry& entry)
{
    return entry.mObject1;
}

class VKShellContext : public Tessik::Singleton<VKShellContext>
{
public:
    // The defaults of every member; the shell thread is built but not started.
    // Destruction frees the members in reverse order, the shell thread last
    // (closing it if it still runs).
    VKShellContext();

    // Packed version: major in the high 16 bits, minor in the low 16 bits.
    static _dword ParseVersion(float value);
    static _dword ParseVersion(const _char* text);
    // "%d.%.3d" of major and minor.
    static Tessik::String FormatVersion(_dword version);

    // 1 when the lobby accepts the version; always 0 under debugupdate.
    _bool IsLobbyVersion(_dword version) const;
    // 1 when the lobby's list holds the version (debugupdate aside).
    _bool ListsLobbyVersion(_dword version) const;
    // The text form of the newest lobby version, or "latest" without any.
    Tessik::String GetLatestVersion() const;
    void SortLobbyVersions();
    void SortLocalVersions();

    // The game library. Shell thread: when none is loaded, loads the library
    // of that name through the resource manager (temporary copy allowed)
    // into mGameLibrary and sets mGameMainTaskID to -1; a loaded library is
    // kept. Asserts "library != _null".
    void LoadGameLibrary(const _char* name);
    // Window thread: a new game object from the library's CreateGameMain, not
    // stored; null (after the failed assertion) without a library, with a game
    // object already made, without the export or when it gives none.
    GameMain* CreateGameMain();
    // Shell thread: releases the game object if one exists, hands the library
    // back to the resource manager and clears both pointers.
    void UnloadGameLibrary();

    // Local versions, shell thread.
    // Checks mLocalVersions newest first: a version the lobby accepts (or the
    // forced one), its manifest present with the recorded MD5, the archives'
    // launcher equal to the running one and every needed entry present and
    // intact (checksums and the launcher are skipped under keepoldfile, debug
    // files unless downloadpdb). 1 with the first valid one loaded as the
    // manifest in use and mManifestTaskID -1; 0 with no manifest left loaded.
    _bool CheckLocalVersion();
    // Records a downloaded version: the manifest's MD5 now, under its entry
    // (name compared ignoring case) or as a new first entry; then saves the
    // settings.
    void RecordLocalVersion(_dword version, const _char* manifest);
    // Loads a manifest as the one in use, or merges it into the one in use;
    // mManifestTaskID becomes -1.
    void LoadManifest(const _char* file);

    // The download tasks, shell thread. The target version's manifest as the
    // task "VKManifest" (asserts "mManifestTaskID != 0"); the target becomes
    // that manifest, version and date. With nothing playable yet the window
    // shows the target version and the manifest bar's caption.
    void StartManifestTask(const _char* manifest, const _char* version, const _char* date, _dword size,
                           const Tessik::MD5Code& md5);
    // The game files of the manifest in use as the task "VKGameMain" (debug
    // files only under downloadpdb, stale local copies deleted unless
    // keepoldfile; asserts "mGameMainTaskID != 0"); the game-files bar's
    // caption when the target is the manifest in use.
    void StartGameMainTask();

    // Window thread, at the window's initialisation: starts the shell thread
    // (interval 1 ms; asserts "mShellThread.Create( 1 )") running
    // mShellProcedure once with the window's handle.
    void StartShellThread(HWND window);

    // The rule of the player settings for a language code: a known code that a
    // non-empty allowed-language list does not hold becomes the first of en_us,
    // en_eu, zh_cn and zh_tw that the list holds (unchanged when it holds none
    // of them). Unknown codes come back as they are.
    Tessik::String AllowedLanguage(Tessik::StringPtr code) const;
    // Applies that rule to the launch settings' language code (the default of
    // a first run as well as a remembered one).
    void KeepLanguageAllowed();

    // Developer options, pass 1: only "tracelog" (sets the trace output).
    void LoadTraceConfig();
    // Developer options, pass 2: every other option. Main thread, after the
    // engine singletons exist; may mount archives, load the game library and
    // make the game object (fastrun, standalone).
    void LoadDebugConfig();
    // The developer option fastrun: loads the manifest and, when none is
    // loaded yet, the library at that path (its folder becomes the game
    // folder); fastrun and keepoldfile are set.
    void StartFastRun(const _char* library, const _char* manifest);

    // Player settings, "VKShell\ShellConfig.cfg" in the launcher's archive.
    // Load: once after the archive is mounted; a missing file changes nothing;
    // the local versions end up newest first; a password stored in the clear is
    // rewritten protected at once. Save: rewrites the file whole from the
    // members and the launch settings; nothing without a resource manager.
    void LoadShellConfig();
    void SaveShellConfig();

    Tessik::Thread mShellThread;
    HWND mDialog;
    _dword mManifestTaskID;
    _dword mGameMainTaskID;
    LaunchSettings mLaunchSettings;
    Tessik::String mISDescription;
    Tessik::String mUserName;
    Tessik::String mPassword;
    int mTheme;
    _dword mDebugLibrary;
    _dword mDebugResource;
    _dword mDebugUpdate;
    _dword mCompressPacket;
    _dword mVersionListReceived;
    _dword mRememberName;
    _dword mRememberPassword;
    _dword mPublicPC;
    _dword mNoNews;
    _dword mQuitPending;
    _dword mStartRequested;
    _dword mLoading;
    Tessik::String mNewsURLFormat;
    Tessik::String mStartFolder;
    Tessik::String mGameFolder;
    Tessik::String mForcedVersion;
    Tessik::String mStandaloneManifest;
    Tessik::String mManifestInUse;
    Tessik::String mTargetManifest;
    Tessik::String mTargetVersion;
    Tessik::String mTargetDate;
    QLClientHelper1::IClientFramework* mFramework;
    GameMain* mGameMain;
    Tessik::Library* mGameLibrary;
    Tessik::Array<Tessik::Address> mISAddresses;
    Tessik::Array<Tessik::Address> mFSAddresses;
    Tessik::Array<_dword> mLobbyVersions;
    Tessik::Array<LocalVersionEntry> mLocalVersions;
    // The procedure that the window starts on the shell thread, none at first:
    // the entry puts the update procedure here before the window opens (a
    // test launcher its own stand-in).
    Tessik::Thread::UpdateFunction mShellProcedure;

private:
    void SetDefaultLanguage();
    // 1 when the local version entry passes every check (its manifest is then
    // loaded); 0 with nothing loaded.
    _bool CheckLocalEntry(const LocalVersionEntry& entry, _dword forced);
    // The steps after the last option line: the forced manifest version and
    // the game object under fastrun, the standalone version's archives and
    // library.
    void FinishDebugConfig();
    void EnterStandalone();
};
