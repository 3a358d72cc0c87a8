/*
 * Checks the trace window: its look, its text and how modes show or hide it. The fixture switches
 * to the window mode, skips the test if no window came up, and empties the edit control. Text from
 * the test's own thread appears at once, while text from another thread needs this thread to pump
 * its messages. EditText therefore pumps before it reads.
 */
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceObject.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using Tessik::Trace;

namespace
{

HWND TraceWindowHandle()
{
    return static_cast<HWND>(Tessik::TraceRegistry::GetTrace()->mWindow);
}

HWND EditControl()
{
    return ::GetDlgItem(TraceWindowHandle(), 1);
}

void PumpMessages()
{
    // PeekMessage returns at once when the queue is empty, so the loop ends instead of waiting for
    // new messages.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

std::wstring EditText()
{
    PumpMessages();
    const int length = ::GetWindowTextLengthW(EditControl());
    // One unit more for the terminator that GetWindowText writes; the resize below removes it
    // again.
    std::wstring text(length + 1, L'\0');
    ::GetWindowTextW(EditControl(), &text[0], length + 1);
    text.resize(length);
    return text;
}

DWORD WINAPI PrintFromWorker(void*)
{
    Trace::Print(L"[KL] from worker %d\r\n", 2);
    return 0;
}

}

// Each test starts with the window shown and empty, and ends in the default mode.
class TraceWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Trace::SetMode(Trace::_MODE_WINDOW);
        // Without a window there is nothing to test. The skip ends SetUp here, and the test body
        // does not run.
        if (TraceWindowHandle() == nullptr)
            GTEST_SKIP() << "no display for windows (run under xvfb-run)";
        ::SetWindowTextW(EditControl(), L"");
    }
    void TearDown() override { Trace::SetMode(Trace::_MODE_DEBUGGER); }
};

TEST_F(TraceWindowTest, WindowModeShowsTheTopmostToolWindow)
{
    HWND window = TraceWindowHandle();
    wchar_t className[64] = { 0 };
    ::GetClassNameW(window, className, 64);
    EXPECT_STREQ(L"Tessik Trace Window", className);
    EXPECT_TRUE(::IsWindowVisible(window));
    const LONG exStyle = ::GetWindowLongW(window, GWL_EXSTYLE);
    EXPECT_TRUE((exStyle & WS_EX_TOPMOST) && (exStyle & WS_EX_TOOLWINDOW));
    RECT bounds;
    ::GetWindowRect(window, &bounds);
    EXPECT_EQ(400, bounds.right - bounds.left);
    EXPECT_EQ(300, bounds.bottom - bounds.top);
    RECT client, edit;
    ::GetClientRect(window, &client);
    ::GetWindowRect(EditControl(), &edit);
    ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&edit), 2);
    // The rectangle was mapped from screen to client coordinates, so 20 is the height of the strip
    // left above the edit control, which fills the rest down to the bottom.
    EXPECT_EQ(20, edit.top);
    EXPECT_EQ(client.bottom, edit.bottom);
}

TEST_F(TraceWindowTest, LinesFromThisThreadAndFromOthersReachTheWindow)
{
    Trace::Print(L"[KL] from owner %d\r\n", 1);
    // The wait below does not pump messages. A worker that sent its text and waited for this
    // thread to handle it would be stuck until the wait ran out.
    HANDLE worker = ::CreateThread(nullptr, 0, PrintFromWorker, nullptr, 0, nullptr);
    ::WaitForSingleObject(worker, TestSupport::_GENEROUS_WAIT);
    ::CloseHandle(worker);
    // The worker's text waits in this thread's queue until it is pumped.
    PumpMessages();
    // Printed after the pumping, which puts it behind the worker's line in the expected text.
    Trace::PrintError(L"[KL] error line\r\n");
    EXPECT_EQ(L"[KL] from owner 1\r\n[KL] from worker 2\r\n[KL] error line\r\n", EditText());
}

TEST_F(TraceWindowTest, WindowEmptiesItselfOnceItHoldsMoreThanAThousandLines)
{
    std::wstring hundredLines;
    for (int i = 0; i < 100; i++)
        hundredLines += L"l\r\n";
    // Nine blocks make 900 lines; the next print drops one line of three characters and adds 99,
    // which gives 999.
    for (int i = 0; i < 9; i++)
        Trace::Print(L"%s", hundredLines.c_str());
    Trace::Print(L"%s", hundredLines.substr(3).c_str());
    // 999 lines and the empty last one: exactly 1000, still kept.
    Trace::Print(L"kept\r\n");
    const std::wstring kept = EditText();
    // 999 lines of 3 characters are 2997, and "kept" with its line end adds 6: 3003 in all.
    EXPECT_EQ(1000u * 3 + 3, kept.size());
    EXPECT_EQ(L"kept\r\n", kept.substr(kept.size() - 6));
    // Now 1001: the next text starts afresh.
    Trace::Print(L"fresh\r\n");
    EXPECT_EQ(L"fresh\r\n", EditText());
}

TEST_F(TraceWindowTest, OtherModesHideTheWindowAndTheWindowModeShowsItAgain)
{
    HWND window = TraceWindowHandle();
    Trace::SetMode(Trace::_MODE_DEBUGGER);
    EXPECT_FALSE(::IsWindowVisible(window));
    Trace::Print(L"not shown\r\n");
    Trace::SetMode(Trace::_MODE_WINDOW);
    // The same handle shows that the window was only hidden, not destroyed and made again.
    EXPECT_EQ(window, TraceWindowHandle());
    EXPECT_TRUE(::IsWindowVisible(window));
    // Text printed while the window was hidden is not added later.
    EXPECT_EQ(L"", EditText());
}
