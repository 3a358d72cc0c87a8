// The main window's own frame: where its buttons answer, the client area
// inside its caption and borders, the cut corners, and the close button.
#include "VKShell/Window/Frame/VKShellFrame.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>

namespace
{

// The WM_NC mouse messages and WM_NCHITTEST carry a screen position in one LPARAM, x in the low
// word and y in the high word, so each coordinate keeps only 16 bits.
LPARAM ScreenPoint(int x, int y)
{
    return MAKELPARAM(x, y);
}

RECT FrameOf(HWND window)
{
    // The rectangle is in screen coordinates. Window-relative positions, as the region and the
    // window DC use them, need frame.left and frame.top taken off first.
    RECT frame;
    ::GetWindowRect(window, &frame);
    return frame;
}

// The centre of the close button of a window at frame.
POINT CloseButtonCentre(const RECT& frame)
{
    // The button answers from 21 to 2 pixels left of the sizing frame's inner edge, as the hit
    // area test below shows, so 11 falls in the middle. The 12 rows down lie between the first
    // answering row, 4, and the last one.
    POINT centre = { frame.right - ::GetSystemMetrics(SM_CXFRAME) - 11, frame.top + 12 };
    return centre;
}

// The colour that the screen shows at a point of the window's frame, once the
// window thread has painted it.
COLORREF ShownColour(HWND window, int x, int y)
{
    ::SendMessageW(window, WM_NCPAINT, 1, 0);
    // A window DC has its origin at the window's top left corner, frame included, so x and y count
    // from there. SendMessage above returns only after the window has handled the paint, which is
    // why the pixel can be read at once.
    HDC dc = ::GetWindowDC(window);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return colour;
}

bool WaitUntilShown(HWND window)
{
    // A hidden window has an empty visible region, where GetPixel gives CLR_INVALID, so the colour
    // test waits here before it reads a pixel.
    return TestSupport::PumpUntil([&] { return ::IsWindowVisible(window) != 0; }, TestSupport::_GENEROUS_WAIT);
}

}

TEST(VKShellFrame, TheCaptionButtonsAnswerWithinTheirHitAreas)
{
    // This frame belongs to no window: ButtonAt gets the rectangle and the point as arguments, so
    // the test needs no message loop.
    VKShellFrame frame;
    // The sizing frame's width and height depend on the system's settings, so the expected
    // positions are worked out from them.
    const int fw = ::GetSystemMetrics(SM_CXFRAME), fh = ::GetSystemMetrics(SM_CYFRAME);
    const RECT window = { 100, 50, 740, 600 };
    // The last row that still answers. With a frame height of 4 it is 50 + 19 + 4 + 1 = 74, with 8
    // it is 50 + 19 + 8 - 1 = 76.
    const int right = window.right - fw, bottom = window.top + 19 + fh + (6 - fh) / 2;
    // Points just inside each edge stand beside points just outside it: minimise spans right - 44
    // to right - 25, close spans right - 21 to right - 2, and both start at row 4 of the window.
    const struct
    {
        int mX, mY;
        _dword mButton;
    } cases[] = {
        { right - 44, window.top + 4, VKShellFrame::_HIT_MINIMISE },
        { right - 25, bottom, VKShellFrame::_HIT_MINIMISE },
        { right - 45, window.top + 10, VKShellFrame::_HIT_NONE },
        { right - 23, window.top + 10, VKShellFrame::_HIT_NONE },
        { right - 21, window.top + 10, VKShellFrame::_HIT_CLOSE },
        { right - 2, bottom, VKShellFrame::_HIT_CLOSE },
        { right - 1, window.top + 10, VKShellFrame::_HIT_NONE },
        { right - 10, window.top + 3, VKShellFrame::_HIT_NONE },
        { right - 10, bottom + 1, VKShellFrame::_HIT_NONE },
        { 300, window.top + 10, VKShellFrame::_HIT_NONE },
    };
    for (const auto& each : cases)
    {
        const POINT point = { each.mX, each.mY };
        EXPECT_EQ(each.mButton, frame.ButtonAt(window, point)) << each.mX << "," << each.mY;
    }
}

TEST(VKShellFrameWindow, TheClientAreaSitsInsideTheCaptionAndTheBorders)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    const RECT frame = FrameOf(run.Window());
    // The client area's own origin, turned into screen coordinates below, shows how far it is set
    // in from the frame's left and top.
    POINT origin = { 0, 0 };
    ::ClientToScreen(run.Window(), &origin);
    EXPECT_EQ(VKShellFrame::_BORDER_WIDTH, origin.x - frame.left);
    EXPECT_EQ(VKShellFrame::_CAPTION_HEIGHT, origin.y - frame.top);
    RECT client;
    ::GetClientRect(run.Window(), &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
    EXPECT_EQ(frame.right - frame.left - 2 * VKShellFrame::_BORDER_WIDTH, client.right);
    // Only one border comes off the height, because the caption takes the place of the upper one.
    EXPECT_EQ(frame.bottom - frame.top - VKShellFrame::_CAPTION_HEIGHT - VKShellFrame::_BORDER_WIDTH, client.bottom);
}

TEST(VKShellFrameWindow, TheMaskedCornersLieOutsideTheWindowsRegion)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    const RECT frame = FrameOf(run.Window());
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // GetWindowRgn copies into a region that must already exist, hence the empty one. ERROR would
    // mean that the window has no region set.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(run.Window(), region));
    // Positions are relative to the window. Only the two upper corners are cut: the middle of the
    // top row and both lower corners must stay inside.
    const struct
    {
        int mX, mY;
        bool mInside;
    } cases[] = {
        { 0, 0, false }, { 1, 1, false }, { width - 1, 0, false }, { width - 2, 1, false },
        { 10, 10, true }, { width - 10, 10, true }, { width / 2, 0, true }, { 0, height - 1, true },
        { width - 1, height - 1, true },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.mInside, ::PtInRegion(region, each.mX, each.mY) != 0) << each.mX << "," << each.mY;
    ::DeleteObject(region);
}

TEST(VKShellFrameWindow, TheCaptionAndItsButtonsAnswerAsCaptionAndLightUp)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    const RECT frame = FrameOf(run.Window());
    const POINT close = CloseButtonCentre(frame);
    const LPARAM middle = ScreenPoint((frame.left + frame.right) / 2, frame.top + 12);

    // The hit test does more than answer: it also sets the lit caption and the button states,
    // which the checks after each message read.
    EXPECT_EQ(HTCAPTION, ::SendMessageW(run.Window(), WM_NCHITTEST, 0, middle));
    EXPECT_TRUE(run.mFrame.mCaptionLit);
    EXPECT_EQ(VKShellFrame::_BS_NORMAL, run.mFrame.mCloseBtnState);

    // Over the button the answer is still HTCAPTION and not HTCLOSE, so the hover shows only in
    // mCloseBtnState.
    EXPECT_EQ(HTCAPTION, ::SendMessageW(run.Window(), WM_NCHITTEST, 0, ScreenPoint(close.x, close.y)));
    EXPECT_EQ(VKShellFrame::_BS_HOVER, run.mFrame.mCloseBtnState);
    EXPECT_EQ(VKShellFrame::_BS_NORMAL, run.mFrame.mMinBtnState);

    // A hit test in the client area must take back both the lit caption and the hover left by the
    // previous one.
    EXPECT_EQ(HTCLIENT, ::SendMessageW(run.Window(), WM_NCHITTEST, 0, ScreenPoint(frame.left + 100, frame.top + 100)));
    EXPECT_FALSE(run.mFrame.mCaptionLit);
    EXPECT_EQ(VKShellFrame::_BS_NORMAL, run.mFrame.mCloseBtnState);
}

TEST(VKShellFrameWindow, CloseEndsTheWindowWithZeroOnlyWhenReleasedOverIt)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    const RECT frame = FrameOf(run.Window());
    const POINT close = CloseButtonCentre(frame);

    ::SendMessageW(run.Window(), WM_NCLBUTTONDOWN, HTCAPTION, ScreenPoint(close.x, close.y));
    EXPECT_EQ(VKShellFrame::_BS_PRESSED, run.mFrame.mCloseBtnState);
    EXPECT_TRUE(run.mFrame.mCloseBtnPressed);
    ::SendMessageW(run.Window(), WM_NCLBUTTONUP, HTCAPTION, ScreenPoint(frame.left + 200, frame.top + 12));
    // A release elsewhere on the caption ends the press but leaves the dialog open.
    EXPECT_FALSE(run.mFrame.mCloseBtnPressed);
    EXPECT_EQ(run.Window(), run.mContext.mDialog);
    EXPECT_TRUE(::IsWindow(run.Window()));

    ::SendMessageW(run.Window(), WM_NCLBUTTONUP, HTCAPTION, ScreenPoint(close.x, close.y));
    // No new press precedes this release, so the place of the release is what ends the dialog
    // here.
    EXPECT_EQ(nullptr, run.mContext.mDialog);
    // Starting at -1 makes sure that the zero checked below was really delivered by the end of the
    // run.
    INT_PTR result = -1;
    ASSERT_TRUE(run.WaitForEnd(result));
    EXPECT_EQ(0, result);
}

TEST(VKShellFrameWindow, APressedButtonLooksOtherThanANormalOne)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.Open());
    ASSERT_TRUE(WaitUntilShown(run.Window()));
    const RECT frame = FrameOf(run.Window());
    const POINT close = CloseButtonCentre(frame);
    // A pixel of the close button's face, away from its glyph.
    const int x = close.x - frame.left - 6, y = close.y - frame.top + 6;
    const COLORREF normal = ShownColour(run.Window(), x, y);
    // Without this check a failed read would differ from any real colour, and the comparison with
    // the pressed colour would pass for nothing.
    ASSERT_NE(CLR_INVALID, normal);
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"frame.png").c_str()));

    ::SendMessageW(run.Window(), WM_NCLBUTTONDOWN, HTCAPTION, ScreenPoint(close.x, close.y));
    const COLORREF pressed = ShownColour(run.Window(), x, y);
    EXPECT_NE(normal, pressed);
    ::SendMessageW(run.Window(), WM_NCHITTEST, 0, ScreenPoint(close.x, close.y));
    // The hit test over the button moves it from pressed to hover, which must be drawn differently
    // from pressed.
    EXPECT_NE(pressed, ShownColour(run.Window(), x, y));
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"frame-close-hover.png").c_str()));
}
