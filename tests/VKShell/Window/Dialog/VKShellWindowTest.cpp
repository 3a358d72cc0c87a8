// The main window from its template: the account fields and their boxes, the
// login state, LOGIN, the ways the window ends, the news page's place, the
// language and theme lists.
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VKShellWindow;
using TestSupport::Text;

namespace
{

// A generous bound against a hang, not a measurement.
const DWORD _WAIT = TestSupport::_GENEROUS_WAIT;

// Polls by counting its own 10 ms sleeps rather than reading a clock, so the real wait can run
// somewhat past _WAIT. The calling thread only sleeps between checks and handles no window
// messages, so the condition has to come about on another thread, such as the window's.
template <typename Check>
bool WaitUntil(Check check)
{
    for (DWORD waited = 0; waited < _WAIT; waited += 10)
    {
        if (check())
            return true;
        ::Sleep(10);
    }
    // One more look after the last sleep, so a condition that came true during it still counts.
    return check();
}

// Replaces the allowed languages with these ids, in this order. The tests call it before Open, so
// that the window fills its language list from the new ids.
void Allow(VKShellContext& context, const std::vector<int>& languages)
{
    // Append only adds, so without this the ids would join whatever the settings already hold.
    context.mLaunchSettings.mAllowedLanguages.RemoveAll();
    for (int id : languages)
        context.mLaunchSettings.mAllowedLanguages.Append(id);
}

// RECT is a plain Win32 structure without a comparison of its own. Since this operator sits in an
// unnamed namespace, EXPECT_EQ could not find it from inside gtest's templates, which is why the
// tests write EXPECT_TRUE(a == b).
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}

// Each row opens a fresh window on an account placed in the context beforehand. It checks what
// Open made of the account while the login area is still hidden, then sends _MESSAGE_SHOW_LOGIN
// and checks what appears and whether LOGIN can be pressed.
TEST(VKShellWindowAccount, TheRememberedAccountFillsTheFields)
{
    const struct
    {
        const wchar_t* mName;
        const wchar_t* mPassword;
        _dword mPublicPC;
        const wchar_t* mShownName;
        const wchar_t* mShownPassword;
        const char* mNameBox;
        const char* mPasswordBox;
        const char* mPublicBox;
        bool mLoginEnabled;
    } cases[] = {
        { L"remembered player", L"p4ss", 0, L"remembered player", L"p4ss", "checked", "checked", "unchecked", true },
        { L"remembered player", L"", 0, L"remembered player", L"", "checked", "unchecked", "unchecked", false },
        { L"", L"", 0, L"", L"", "unchecked", "unchecked", "unchecked", false },
        { L"remembered player", L"p4ss", 1, L"", L"", "unchecked", "unchecked", "checked", false },
    };
    for (const auto& each : cases)
    {
        ShellWindowRun run;
        run.mContext.mUserName = each.mName;
        run.mContext.mPassword = each.mPassword;
        run.mContext.mPublicPC = each.mPublicPC;
        ASSERT_TRUE(run.Open());
        EXPECT_EQ(each.mShownName, run.TextOf(_ACCOUNT_EDIT)) << each.mName;
        EXPECT_EQ(each.mShownPassword, run.TextOf(_PASSWORD_EDIT)) << each.mName;
        EXPECT_EQ(each.mNameBox, run.BoxState(_REMEMBER_NAME_BOX)) << each.mName;
        EXPECT_EQ(each.mPasswordBox, run.BoxState(_REMEMBER_PASSWORD_BOX)) << each.mName;
        EXPECT_EQ(each.mPublicBox, run.BoxState(_PUBLIC_PC_BOX)) << each.mName;
        // The rows set no remember flag themselves, so the flag is checked against the name box:
        // set for the two private rows with a name, clear for the empty name and for the public
        // PC.
        EXPECT_EQ(std::string(each.mNameBox) == "checked", run.mContext.mRememberName != 0) << each.mName;
        EXPECT_EQ(each.mPublicPC == 0, run.IsEnabled(_REMEMBER_PASSWORD_BOX)) << each.mName;
        // On a public PC a stored name must leave the context as well as the field: the last row
        // goes in with "remembered player" and has to come out empty.
        EXPECT_EQ(std::wstring(each.mShownName), Text(run.mContext.mUserName)) << each.mName;
        EXPECT_FALSE(run.IsShown(_LOGIN_BUTTON)) << "the account area waits for the login state";
        run.SendFromShell(_MESSAGE_SHOW_LOGIN);
        EXPECT_TRUE(run.IsShown(_LOGIN_BUTTON));
        EXPECT_TRUE(run.IsShown(_ACCOUNT_EDIT));
        EXPECT_TRUE(run.IsShown(_PASSWORD_EDIT));
        EXPECT_FALSE(run.IsShown(_ERROR_LINE));
        // LOGIN needs both texts: the second row has a name but no password, so its button is
        // shown yet disabled.
        EXPECT_EQ(each.mLoginEnabled, run.IsEnabled(_LOGIN_BUTTON)) << each.mName;
    }
}

// Each row plays its clicks in order on a fresh window and compares only the final state. For
// "public off again" the flags for name, password and public go from 1, 1, 0 to 0, 0, 1 on the
// first click and to 0, 0, 0 on the second: the boxes can be used again, but their ticks do not
// come back.
TEST(VKShellWindowAccount, TheBoxesFollowEachOtherAndTheFlagsFollowTheBoxes)
{
    const struct
    {
        const char* mName;
        bool mRemembered;
        std::vector<int> mClicks;
        const char* mNameBox;
        const char* mPasswordBox;
        const char* mPublicBox;
        _dword mRememberName, mRememberPassword, mPublicPC;
        bool mBoxesEnabled;
    } cases[] = {
        { "password checks the name", false, { _REMEMBER_PASSWORD_BOX }, "checked", "checked", "unchecked", 1, 1, 0, true },
        { "name unchecks the password", false, { _REMEMBER_PASSWORD_BOX, _REMEMBER_NAME_BOX },
          "unchecked", "unchecked", "unchecked", 0, 0, 0, true },
        { "password off keeps the name", true, { _REMEMBER_PASSWORD_BOX }, "checked", "unchecked", "unchecked", 1, 0, 0, true },
        { "public clears and disables", true, { _PUBLIC_PC_BOX }, "unchecked", "unchecked", "checked", 0, 0, 1, false },
        { "public off again: the flag follows the unchecked box", true, { _PUBLIC_PC_BOX, _PUBLIC_PC_BOX },
          "unchecked", "unchecked", "unchecked", 0, 0, 0, true },
        { "public off, then the password", false, { _PUBLIC_PC_BOX, _PUBLIC_PC_BOX, _REMEMBER_PASSWORD_BOX },
          "checked", "checked", "unchecked", 1, 1, 0, true },
        { "the installer boxes change no flag", true, { _PROGRAM_GROUP_BOX, _SHORTCUT_BOX },
          "checked", "checked", "unchecked", 1, 1, 0, true },
    };
    for (const auto& each : cases)
    {
        ShellWindowRun run;
        // The account and its flags must be in place before Open, which sets the boxes from the
        // context. Rows without a remembered account start with both remember boxes unchecked, so
        // their first click is one that checks.
        if (each.mRemembered)
        {
            // As the settings file gives them.
            run.mContext.mUserName = L"remembered player";
            run.mContext.mPassword = L"p4ss";
            run.mContext.mRememberName = 1;
            run.mContext.mRememberPassword = 1;
        }
        ASSERT_TRUE(run.Open());
        run.SendFromShell(_MESSAGE_SHOW_LOGIN);
        for (int id : each.mClicks)
            run.Click(id);
        EXPECT_EQ(each.mNameBox, run.BoxState(_REMEMBER_NAME_BOX)) << each.mName;
        EXPECT_EQ(each.mPasswordBox, run.BoxState(_REMEMBER_PASSWORD_BOX)) << each.mName;
        EXPECT_EQ(each.mPublicBox, run.BoxState(_PUBLIC_PC_BOX)) << each.mName;
        EXPECT_EQ(each.mRememberName, run.mContext.mRememberName) << each.mName;
        EXPECT_EQ(each.mRememberPassword, run.mContext.mRememberPassword) << each.mName;
        EXPECT_EQ(each.mPublicPC, run.mContext.mPublicPC) << each.mName;
        // The password box shows whether the remember boxes can be used; of these rows only the
        // one that ends with the public box checked leaves it disabled.
        EXPECT_EQ(each.mBoxesEnabled, run.IsEnabled(_REMEMBER_PASSWORD_BOX)) << each.mName;
    }
}

TEST(VKShellWindowLogin, LoginTakesTheTypedAccountAndNoLineShowsThePassword)
{
    // Declared ahead of the run so that it also collects what is written while the window opens,
    // and outlives the run when the test ends.
    DebugOutputCapture capture;
    ShellWindowRun run;
    run.mContext.mStandaloneManifest = L"game.txt";
    ASSERT_TRUE(run.Open());
    run.SendFromShell(_MESSAGE_SHOW_LOGIN);
    EXPECT_EQ(L"LOGIN", run.TextOf(_LOGIN_BUTTON));
    EXPECT_NE(0, ::GetWindowLongW(run.Control(_PASSWORD_EDIT), GWL_STYLE) & ES_PASSWORD) << "the password is never shown";
    run.Type(_ACCOUNT_EDIT, L"typed player");
    EXPECT_FALSE(run.IsEnabled(_LOGIN_BUTTON)) << "both fields must hold text";
    run.Type(_PASSWORD_EDIT, L"s3cret!word");
    EXPECT_TRUE(run.IsEnabled(_LOGIN_BUTTON));
    run.Click(_LOGIN_BUTTON);
    EXPECT_FALSE(run.IsEnabled(_LOGIN_BUTTON));
    EXPECT_TRUE(run.IsShown(_STATUS_LINE));
    EXPECT_EQ(L"<font color=00FFFF>Login ...</font>", run.TextOf(_STATUS_LINE));
    EXPECT_EQ(L"typed player", Text(run.mContext.mUserName));
    EXPECT_EQ(L"s3cret!word", Text(run.mContext.mPassword));
    EXPECT_EQ(1u, run.mContext.mStartRequested);
    // Looks for the first part of the password only, so a line that holds it cut short fails too.
    for (const std::wstring& text : capture.Texts())
        EXPECT_EQ(std::wstring::npos, text.find(L"s3cret")) << text;
}

TEST(VKShellWindowLogin, WhileTheGameFilesLoadTheFieldsDoNotEnableLogin)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    run.SendFromShell(_MESSAGE_SHOW_LOGIN);
    // Set after the login area is shown, so the two fields fill up while loading is under way:
    // both hold text, and the flag alone keeps LOGIN disabled.
    run.mContext.mLoading = 1;
    run.Type(_ACCOUNT_EDIT, L"a");
    run.Type(_PASSWORD_EDIT, L"b");
    EXPECT_FALSE(run.IsEnabled(_LOGIN_BUTTON));
    run.mContext.mLoading = 0;
    // Typing once more gives the window a field change to judge LOGIN by, now that the flag is
    // clear.
    run.Type(_PASSWORD_EDIT, L"c");
    EXPECT_TRUE(run.IsEnabled(_LOGIN_BUTTON));
}

// Every row first sends a WM_CLOSE that the window must survive, so it is the row's own action
// that ends it. The result is what the window hands back to whoever opened it: 1 when the game is
// waiting, 0 otherwise.
TEST(VKShellWindowEnd, EveryWayOfEndingClearsTheHandleAndEndsWithItsResult)
{
    const struct
    {
        const char* mName;
        // A plain function pointer, so the lambdas in the rows cannot capture and get everything
        // through run.
        void (*mEnd)(ShellWindowRun& run);
        INT_PTR mResult;
    } cases[] = {
        { "system close", [](ShellWindowRun& run) { ::SendMessageW(run.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }, 0 },
        { "LOGIN after a self-update",
          [](ShellWindowRun& run) {
              run.mContext.mQuitPending = 1;
              run.Click(_LOGIN_BUTTON);
          },
          0 },
        { "the shell thread, game waiting",
          [](ShellWindowRun& run) {
              VKShellWindow::EndFromShellThread(run.mContext, run.Window(), 1);
              EXPECT_EQ(nullptr, run.mContext.mDialog) << "cleared before the window thread ends it";
          },
          1 },
        { "the shell thread, self-update",
          [](ShellWindowRun& run) { VKShellWindow::EndFromShellThread(run.mContext, run.Window(), 0); }, 0 },
    };
    for (const auto& each : cases)
    {
        ShellWindowRun run;
        ASSERT_TRUE(run.Open());
        ::SendMessageW(run.Window(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(::IsWindow(run.Window())) << "the close message leaves the window";
        each.mEnd(run);
        // No row expects -1, so a result that was never filled in cannot pass for a real one.
        INT_PTR result = -1;
        ASSERT_TRUE(run.WaitForEnd(result)) << each.mName;
        EXPECT_EQ(each.mResult, result) << each.mName;
        EXPECT_EQ(nullptr, run.mContext.mDialog) << each.mName;
    }
}

// Three windows, one after another: with news switched off, the host stands at its template place,
// shown and empty, with no timer; with news on, a timer waits for the page; last, the page's own
// place and its appearance once loaded.
TEST(VKShellWindowNews, TheNewsPageHasItsPlaceOnlyWithoutTheSwitch)
{
    {
        ShellWindowRun run;
        run.mContext.mNoNews = 1;
        ASSERT_TRUE(run.Open());
        // In dialog units, left 16, top 14, 143 wide and 18 high, which MapDialogRect turns into
        // pixels by the dialog's font. The literal would not match the placement without that
        // step.
        RECT fromTemplate = { 16, 14, 16 + 143, 14 + 18 };
        ::MapDialogRect(run.Window(), &fromTemplate);
        EXPECT_TRUE(run.Placement(_NEWS_HOST) == fromTemplate);
        EXPECT_TRUE(run.IsShown(_NEWS_HOST));
        EXPECT_EQ(L"", run.TextOf(_NEWS_HOST));
        EXPECT_FALSE(run.HasNewsTimer());
    }
    {
        ShellWindowRun run;
        ASSERT_TRUE(run.Open());
        // Either answer is right, because the page may already be shown by the time of the check.
        EXPECT_TRUE(run.HasNewsTimer() || run.IsShown(_NEWS_HOST)) << "the timer runs until the page is shown";
    }
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    // Already in pixels, so it is not mapped as the template rectangle is: it runs from 36 to 292
    // across and from 161 to 436 down.
    const RECT page = { 36, 161, 36 + 256, 161 + 275 };
    EXPECT_TRUE(run.Placement(_NEWS_HOST) == page);
    // Clearing the busy state does not show the page by itself. The window notices on a later
    // timer tick, hence the wait.
    run.mBrowser.SetBusy(false);
    EXPECT_TRUE(WaitUntil([&run] { return run.IsShown(_NEWS_HOST); })) << "the timer shows the loaded page";
}

TEST(VKShellWindowLanguage, TheListOffersTheAllowedLanguagesAndAChoiceLoadsItsTables)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    // Without a call to Allow the list holds two languages, en_us at index 0 and tr_tr at index 1.
    ASSERT_EQ(2, ::SendMessageW(run.Control(_LANGUAGE_LIST), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, ::SendMessageW(run.Control(_LANGUAGE_LIST), CB_GETCURSEL, 0, 0));
    run.Choose(_LANGUAGE_LIST, 0);
    EXPECT_FALSE(run.IsShown(_FOOTER_LINE)) << "the language already chosen changes nothing";
    EXPECT_EQ(L"en_us", Text(run.mContext.mLaunchSettings.mLanguageCode));

    run.Choose(_LANGUAGE_LIST, 1);
    EXPECT_EQ(L"tr_tr", Text(run.mContext.mLaunchSettings.mLanguageCode));
    EXPECT_TRUE(run.IsShown(_FOOTER_LINE));
    // The Turkish letters are written as escapes so that the expected text does not depend on the
    // encoding the compiler assumes for the source.
    EXPECT_EQ(L"<font color=00FF00>Dili de\u011fi\u015ftirmek i\u00e7in oyunu yeniden ba\u015flat\u0131n</font>",
              run.TextOf(_FOOTER_LINE));
    EXPECT_EQ(L"Remember my password", run.TextOf(_REMEMBER_PASSWORD_LABEL)) << "labels keep their first texts";
    // The Turkish tables are loaded even though the labels on the window still show English.
    EXPECT_EQ(L"G\u0130R\u0130\u015e", std::wstring(run.mLanguage.GetShellUIText(L"SHELLUI_LOGIN").Text()));
}

TEST(VKShellWindowLanguage, EnglishEUKeepsItsCodeAndShowsTheEnglishTexts)
{
    ShellWindowRun run;
    Allow(run.mContext, { 1, 2 });
    ASSERT_TRUE(run.Open());
    run.Choose(_LANGUAGE_LIST, 1);
    EXPECT_EQ(L"en_eu", Text(run.mContext.mLaunchSettings.mLanguageCode));
    // The same sentence the en_us tables give, while the stored code stays en_eu.
    EXPECT_EQ(L"<font color=00FF00>Please restart game to switch language</font>", run.TextOf(_FOOTER_LINE));
}

TEST(VKShellWindowLanguage, ACodeWithoutTablesOpensInEnglishAndBecomesEnUs)
{
    ShellWindowRun run;
    Allow(run.mContext, { 6 });
    run.mContext.mLaunchSettings.mLanguageCode = L"fr_fr";
    ASSERT_TRUE(run.Open());
    EXPECT_EQ(L"en_us", Text(run.mContext.mLaunchSettings.mLanguageCode));
    EXPECT_EQ(L"Remember my password", run.TextOf(_REMEMBER_PASSWORD_LABEL));
    // The fallback changes the code and the texts only: the list still offers the one allowed
    // language, and it is selected.
    EXPECT_EQ(1, ::SendMessageW(run.Control(_LANGUAGE_LIST), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, ::SendMessageW(run.Control(_LANGUAGE_LIST), CB_GETCURSEL, 0, 0));
}

TEST(VKShellWindowTheme, AChosenThemeBecomesTheSettingAndTheSameOneChangesNothing)
{
    ShellWindowRun run;
    run.mContext.mTheme = 1;
    ASSERT_TRUE(run.Open());
    EXPECT_EQ(1, ::SendMessageW(run.Control(_THEME_LIST), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(3, ::SendMessageW(run.Control(_THEME_LIST), CB_GETCOUNT, 0, 0));
    run.Choose(_THEME_LIST, 2);
    EXPECT_EQ(2, run.mContext.mTheme);
    EXPECT_EQ(2, run.mControl.mTheme);
    // A marker that no choice here would write. Had the second choice of theme 2 been carried out,
    // it would have put 2 back, so a surviving 7 shows that nothing was done. It also shows that
    // "current" is not judged by this field, since 7 differs from 2.
    run.mContext.mTheme = 7;
    run.Choose(_THEME_LIST, 2);
    EXPECT_EQ(7, run.mContext.mTheme) << "the current theme again does nothing";
}

TEST(VKShellWindowInitialisation, TheWindowIsCentredNamedAndShowsItsFirstTexts)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    wchar_t caption[64] = {};
    ::GetWindowTextW(run.Window(), caption, 64);
    // The std::wstring makes this compare the characters; two wchar_t pointers would be compared
    // by address.
    EXPECT_EQ(std::wstring(L"VELKOR"), caption);
    RECT frame;
    ::GetWindowRect(run.Window(), &frame);
    // Half of the space left over, in whole pixels: a frame 800 wide on a screen of 1920 starts at
    // 560.
    EXPECT_EQ((::GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2, frame.left);
    EXPECT_EQ((::GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2, frame.top);
    EXPECT_EQ(L"Checking ...", run.TextOf(_ERROR_LINE));
    EXPECT_EQ(L"Launcher Version <font color=00FFFF>V1.000</font>", run.TextOf(_LAUNCHER_VERSION_LINE));
    EXPECT_TRUE(run.IsShown(_MONITOR_BUTTON));
    EXPECT_FALSE(run.IsShown(_STATUS_LINE));
    EXPECT_FALSE(run.IsShown(_FOLDER_BUTTON));
    EXPECT_NE(nullptr, (HICON) ::GetClassLongPtrW(run.Window(), GCLP_HICON));
}

// The test thread plays the shell thread: it holds the network lock and presses the button. A
// handler that waited for the lock would leave both threads waiting for each other.
TEST(VKShellWindowMonitor, TheMonitorButtonNeverWaitsForTheNetworkLock)
{
    ShellWindowRun run;
    Tessik::INetworkManager* network = Tessik::CreateNetworkManager();
    ASSERT_NE(nullptr, network);
    ASSERT_TRUE(run.Open());
    // The shell thread may hold the lock while it waits for the window thread.
    network->GetLock()->Lock();
    DWORD_PTR answer = 0;
    // SendMessageTimeoutW returns 0 when the window does not answer in time, so a blocked window
    // thread becomes a failed check where SendMessageW would hang the test. The checks made under
    // the lock are EXPECT because a failing ASSERT would leave the test before Unlock.
    EXPECT_NE(0, ::SendMessageTimeoutW(run.Window(), WM_COMMAND, MAKEWPARAM(_MONITOR_BUTTON, BN_CLICKED),
                                       (LPARAM) run.Control(_MONITOR_BUTTON), SMTO_NORMAL, _WAIT, &answer));
    // Sent with the lock still held, to see that the window goes on answering after the button
    // press. It sets the caption the window already has.
    EXPECT_NE(0, ::SendMessageTimeoutW(run.Window(), WM_SETTEXT, 0, (LPARAM) L"VELKOR", SMTO_NORMAL, _WAIT, &answer))
        << "the window thread still answers";
    network->GetLock()->Unlock();
    // WM_NULL asks nothing of the window, so an answer shows just that its thread still handles
    // messages after the lock is released.
    EXPECT_NE(0, ::SendMessageTimeoutW(run.Window(), WM_NULL, 0, 0, SMTO_NORMAL, _WAIT, &answer));
}
