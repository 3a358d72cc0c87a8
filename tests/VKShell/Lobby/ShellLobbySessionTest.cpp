// The lobby link at the real window: a login typed into the window reaches
// the framework at the shell thread's pump, a failed session shows the
// lobby's message and gives LOGIN back, and under nologin a started session
// only names the version in a message box.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/RecordingFramework.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>

#include <string>

using namespace VKShellWindow;

namespace
{

// A window ready for the login, with a recording framework as the lobby's.
class ShellLobbySessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRun.mContext.mFramework = &mFramework;
        ASSERT_TRUE(mRun.Open());
        mRun.SendFromShell(_MESSAGE_SHOW_LOGIN);
        mRun.Type(_ACCOUNT_EDIT, L"typed player");
        mRun.Type(_PASSWORD_EDIT, L"s3cret!word");
    }

    RecordingFramework mFramework;
    ShellWindowRun mRun;
};

// The status line after a failed session answer.
struct SessionErrorCase
{
    const char* mName;
    _dword mCode;
    const wchar_t* mResultName;
    std::wstring mStatus;
};

void PrintTo(const SessionErrorCase& error, std::ostream* out)
{
    *out << error.mName;
}

class ShellLobbySessionErrorTest : public ShellLobbySessionTest,
                                   public ::testing::WithParamInterface<SessionErrorCase>
{
};

// The text of the message box titled "Login" once it shows; empty when none
// showed within the bound.
std::wstring LoginBoxText(HWND& box)
{
    std::wstring text;
    TestSupport::WaitFor([&] { return (box = ::FindWindowW(L"#32770", L"Login")) != nullptr; });
    for (HWND child = ::GetWindow(box, GW_CHILD); box != nullptr && child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
    {
        wchar_t line[256] = {};
        ::GetWindowTextW(child, line, 256);
        if (std::wstring(line).find(L"Login game") == 0)
            text = line;
    }
    return text;
}

DWORD WINAPI AnswerSessionStarted(void*)
{
    VKShellLobby::GetSingleton()->OnCreateSessionResult(VKShellLobby::_SESSION_STARTED);
    return 0;
}

}

TEST_F(ShellLobbySessionTest, TheTypedLoginReachesTheFrameworkOnlyAtThePump)
{
    mRun.Click(_LOGIN_BUTTON);
    EXPECT_EQ(0u, mFramework.Count("Validate typed player")) << "the window thread leaves the framework alone";
    mRun.mLobby.Pump();
    EXPECT_EQ(1u, mFramework.Count("Validate typed player"));
    EXPECT_EQ(L"s3cret!word", mFramework.mPassword);
}

TEST_P(ShellLobbySessionErrorTest, AFailedSessionShowsTheLobbysMessageAndGivesLoginBack)
{
    const SessionErrorCase& error = GetParam();
    mFramework.mErrorNames[error.mCode] = error.mResultName;
    mRun.Click(_LOGIN_BUTTON);
    ASSERT_FALSE(mRun.IsEnabled(_LOGIN_BUTTON));
    mRun.mLobby.OnCreateSessionResult(error.mCode);
    EXPECT_EQ(error.mStatus, mRun.TextOf(_STATUS_LINE));
    EXPECT_TRUE(mRun.IsShown(_STATUS_LINE));
    EXPECT_TRUE(mRun.IsEnabled(_LOGIN_BUTTON));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ShellLobbySessionErrorTest,
    ::testing::Values(SessionErrorCase{ "WrongPassword", 104061, L"AP_E_ValidatePasswordError",
                                        L"<font color=0000FF>Wrong password. Try again.</font>" },
                      SessionErrorCase{ "NoSession", 105001, L"E_SP_CREATE_FAIL",
                                        L"<font color=0000FF>Session could not start.</font>" },
                      SessionErrorCase{ "ANameTheTableLacksShowsItself", 104999, L"NOT_IN_THE_TABLE",
                                        L"<font color=0000FF>NOT_IN_THE_TABLE</font>" }),
    [](const ::testing::TestParamInfo<SessionErrorCase>& info) { return std::string(info.param.mName); });

TEST_F(ShellLobbySessionTest, UnderNologinAStartedSessionOnlyNamesTheVersion)
{
    mRun.mContext.mLaunchSettings.mNoLogin = 1;
    mRun.mResources->SetManifestVersion(L"1.002");
    HANDLE shell = ::CreateThread(nullptr, 0, AnswerSessionStarted, nullptr, 0, nullptr);
    HWND box = nullptr;
    EXPECT_EQ(L"Login game 1.002[]", LoginBoxText(box));
    ASSERT_NE(nullptr, box);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(shell, TestSupport::_GENEROUS_WAIT));
    ::CloseHandle(shell);
    EXPECT_EQ(nullptr, mRun.mContext.mGameMain);
    EXPECT_NE(0, ::IsWindow(mRun.Window())) << "the game does not start, the window stays";
}
