// The mouse over the window's buttons, boxes and lists: the control under it
// is tracked and painted again when the mouse comes and goes, it takes its
// hover look, and the logos show the hand cursor.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>

using namespace VKShellWindow;

namespace
{

// A point of the window's background, off every control.
const POINT _OFF_CONTROLS = { 20, 300 };

// Waits until the window thread has painted control id at least once, the
// pointer where it was put.
bool WaitForPaint(ShellWindowRun& run, int id)
{
    return TestSupport::WaitFor([&] {
        run.PaintNow();
        return run.PointerStays() && run.PaintsOf(id) > 0;
    });
}

// The colour the screen shows at a point of control, once the window thread
// has painted what waited.
COLORREF ShownColour(const ShellWindowRun& run, int id, int x, int y)
{
    run.PaintNow();
    HDC dc = ::GetDC(run.Control(id));
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(run.Control(id), dc);
    return colour;
}

HCURSOR ShownCursor()
{
    CURSORINFO info = {};
    info.cbSize = sizeof(info);
    return ::GetCursorInfo(&info) ? info.hCursor : nullptr;
}

}

TEST(VKShellWindowHover, TheControlUnderTheMouseIsTrackedAndPaintedWhenTheMouseComesAndGoes)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.OpenShown());
    HWND publisher = run.Control(_PUBLISHER_LOGO), maker = run.Control(_MAKER_LOGO), list = run.Control(_THEME_LIST);
    run.PointAtClient(_OFF_CONTROLS.x, _OFF_CONTROLS.y);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays(); }));
    run.ClearPaints();

    run.PointAt(_PUBLISHER_LOGO);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays() && run.mControl.IsHovered(publisher); }));
    EXPECT_TRUE(run.mControl.LookOf(publisher).mHovered);
    EXPECT_TRUE(WaitForPaint(run, _PUBLISHER_LOGO)) << "painted when hovered";

    run.ClearPaints();
    run.PointAt(_MAKER_LOGO);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays() && run.mControl.IsHovered(maker); }));
    EXPECT_FALSE(run.mControl.IsHovered(publisher));
    EXPECT_FALSE(run.mControl.LookOf(publisher).mHovered);
    EXPECT_TRUE(WaitForPaint(run, _PUBLISHER_LOGO)) << "painted when left";
    EXPECT_TRUE(WaitForPaint(run, _MAKER_LOGO));

    run.PointAt(_THEME_LIST);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays() && run.mControl.IsHovered(list); }))
        << "the lists are tracked too";

    run.ClearPaints();
    run.PointAtClient(_OFF_CONTROLS.x, _OFF_CONTROLS.y);
    EXPECT_TRUE(WaitForPaint(run, _THEME_LIST));
    EXPECT_FALSE(run.mControl.IsHovered(list));
    EXPECT_FALSE(run.mControl.IsPressed(list));
}

TEST(VKShellWindowHover, AListsFaceLightsUnderTheMouseAndGoesBackWhenItLeaves)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.OpenShown());
    HWND list = run.Control(_LANGUAGE_LIST);
    RECT face;
    ::GetClientRect(list, &face);
    // Left of the entry's name, where the face shows only its picture.
    const int x = 1, y = face.bottom / 2;
    run.PointAtClient(_OFF_CONTROLS.x, _OFF_CONTROLS.y);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays() && !run.mControl.IsHovered(list); }));
    const COLORREF normal = ShownColour(run, _LANGUAGE_LIST, x, y);

    run.PointAt(_LANGUAGE_LIST);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays() && run.mControl.IsHovered(list); }));
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] { return run.PointerStays() && ShownColour(run, _LANGUAGE_LIST, x, y) != normal; }));
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-list-hover.png").c_str()));

    run.PointAtClient(_OFF_CONTROLS.x, _OFF_CONTROLS.y);
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] { return run.PointerStays() && ShownColour(run, _LANGUAGE_LIST, x, y) == normal; }));
}

TEST(VKShellWindowHover, TheLogosShowTheHandCursorAndOtherButtonsDoNot)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.OpenShown());
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    const struct
    {
        int mId;
        HCURSOR mCursor;
    } cases[] = {
        { _PUBLISHER_LOGO, hand },
        { _MONITOR_BUTTON, arrow },
        { _MAKER_LOGO, hand },
        { _THEME_LIST, arrow },
    };
    for (const auto& each : cases)
    {
        run.PointAt(each.mId);
        EXPECT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays() && ShownCursor() == each.mCursor; }))
            << each.mId;
    }
}
