// The skinned buttons, check boxes and lists: the picture each state picks,
// and what the window shows under the test display: a box's tick, a button
// lit under the mouse and sunk while pressed, the open list's selected item
// under its highlight, the list's face from its picture. Pictures go to the
// build's pictures folder.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellSkinLook.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace VKShellWindow;

// The pictures of a set follow each other: the base is the normal one, base + 1 the hovered one,
// base + 2 the one for pressed or disabled. Pressed counts only together with hovered, and
// disabled wins over hovered. A checked box has its own base: _PROGRAM_GROUP_BOX checked, hovered
// and pressed gives 188 + 2 = 190, while an unchecked box starts at 185.
TEST(VKShellSkin, EachStatePicksItsPicture)
{
    const struct
    {
        int mId;
        bool mChecked, mDisabled, mHovered, mPressed;
        int mPicture;
    } cases[] = {
        { _LOGIN_BUTTON, false, false, false, false, 174 },
        { _LOGIN_BUTTON, false, false, true, false, 175 },
        { _LOGIN_BUTTON, false, false, true, true, 176 },
        { _LOGIN_BUTTON, false, false, false, true, 174 },  // the button is down elsewhere
        { _LOGIN_BUTTON, false, true, false, false, 176 },
        { _LOGIN_BUTTON, false, true, true, false, 176 },
        { _MONITOR_BUTTON, false, false, false, false, 168 },
        { _MONITOR_BUTTON, false, false, true, false, 169 },
        { _MONITOR_BUTTON, false, false, true, true, 170 },
        { _FOLDER_BUTTON, false, false, false, false, 171 },
        { _FOLDER_BUTTON, false, true, false, false, 173 },
        { _REMEMBER_NAME_BOX, false, false, false, false, 185 },
        { _REMEMBER_NAME_BOX, false, false, true, false, 186 },
        { _REMEMBER_NAME_BOX, false, false, true, true, 187 },
        { _REMEMBER_NAME_BOX, false, true, false, false, 187 },
        { _REMEMBER_PASSWORD_BOX, true, false, false, false, 188 },
        { _PUBLIC_PC_BOX, true, false, true, false, 189 },
        { _PROGRAM_GROUP_BOX, true, false, true, true, 190 },
        { _SHORTCUT_BOX, true, true, false, false, 190 },
        { _PUBLIC_PC_BOX, false, false, false, false, 185 },
    };
    for (const auto& c : cases)
    {
        const VKShellSkin::ButtonSkin* skin = VKShellSkin::ButtonSkinOf(c.mId);
        // A control without a skin gives null, so the test stops here before the skin is read
        // below.
        ASSERT_NE(nullptr, skin) << c.mId;
        // The fields are filled by position: disabled, hovered, pressed. A changed order in
        // VKShellSkinLook would silently swap the states.
        const VKShellSkinLook look = { c.mDisabled, c.mHovered, c.mPressed };
        EXPECT_EQ(c.mPicture, VKShellSkin::ChoosePicture(c.mChecked ? skin->mChecked : skin->mUnchecked, look))
            << c.mId << " checked " << c.mChecked << " disabled " << c.mDisabled << " hovered " << c.mHovered
            << " pressed " << c.mPressed;
    }
    for (int logo : { _PUBLISHER_LOGO, _MAKER_LOGO, _SECOND_PUBLISHER_LOGO })
        EXPECT_EQ(nullptr, VKShellSkin::ButtonSkinOf(logo)) << "the logos are part of the background";
    const VKShellSkinLook hovered = { false, true, false };
    // The face of a list follows the same rule as a button: hovered is one above the base.
    EXPECT_EQ(180, VKShellSkin::ChoosePicture(VKShellSkin::_LIST_FACE, hovered));
}

// The first place is decided before the last: a single item, index 0 of 1, takes 182 although it
// is also the last. With two items the second is the last and takes 184, so 183 needs at least
// three.
TEST(VKShellSkin, AListItemTakesThePictureOfItsPlace)
{
    const struct
    {
        int mIndex, mCount, mPicture;
    } cases[] = {
        { 0, 3, 182 }, { 1, 3, 183 }, { 2, 3, 184 }, { 0, 1, 182 }, { 1, 2, 184 }, { 4, 9, 183 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mPicture, VKShellSkin::ListItemPicture(c.mIndex, c.mCount)) << c.mIndex << " of " << c.mCount;
}

namespace
{

// The colours of a rectangle of a window's client area as the screen shows
// them, once the window has painted itself anew.
std::vector<COLORREF> ShownPixels(HWND window, const RECT& area)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The pixels are kept row by row without the area's size, so two results compare sensibly only
    // for the same area.
    std::vector<COLORREF> pixels;
    HDC dc = ::GetDC(window);
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(window, dc);
    return pixels;
}

// The event goes into the system's input, not to a given window: it reaches whatever lies under
// the pointer, so the pointer must be placed first. The window handles it later on its own, so
// callers wait for the state they expect.
void PressPrimaryButton(bool down)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &input, sizeof(input));
}

// A picture of the executable drawn onto a surface of its size, over another
// picture when under is not 0; the colour at (x, y).
COLORREF ComposedPixel(int under, int picture, int px, int py, int x, int y)
{
    HDC screen = ::GetDC(nullptr);
    HDC surface = ::CreateCompatibleDC(screen);
    // The bitmap is made to match the screen and not the memory DC, which starts with a monochrome
    // bitmap and would give one without colours. The point asked for must lie within its 256 by 64
    // pixels.
    HBITMAP target = ::CreateCompatibleBitmap(screen, 256, 64);
    HGDIOBJ oldTarget = ::SelectObject(surface, target);
    // The constant alpha of 255 changes nothing, so only the alpha of each pixel in the picture
    // decides how much of the lower picture shows through.
    const BLENDFUNCTION blend = { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    for (const int id : { under, picture })
    {
        if (id == 0)
            continue;
        // LR_CREATEDIBSECTION keeps the pixels as the resource stores them, alpha included, where
        // a plain load would convert them to the display's format.
        HBITMAP bitmap = (HBITMAP) ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                                LR_CREATEDIBSECTION);
        BITMAP size = {};
        ::GetObjectW(bitmap, sizeof(size), &size);
        HDC source = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(source, bitmap);
        // Only the upper picture is moved by (px, py); the one under it stays at the origin, as an
        // item does below its highlight.
        const int at = id == picture ? 1 : 0;
        ::AlphaBlend(surface, at * px, at * py, size.bmWidth, size.bmHeight, source, 0, 0, size.bmWidth,
                     size.bmHeight, blend);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        ::DeleteObject(bitmap);
    }
    const COLORREF colour = ::GetPixel(surface, x, y);
    ::SelectObject(surface, oldTarget);
    ::DeleteObject(target);
    ::DeleteDC(surface);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

// Colours alike but for the rounding of the display's blend.
bool Near(COLORREF a, COLORREF b)
{
    // GetRValue and its like give bytes that are widened to int before the subtraction, so a
    // negative difference is right for abs. Each channel may differ by 3: 100 and 103 are alike,
    // 100 and 104 are not.
    return std::abs(GetRValue(a) - GetRValue(b)) <= 3 && std::abs(GetGValue(a) - GetGValue(b)) <= 3 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 3;
}

SIZE PictureSize(int id)
{
    HBITMAP bitmap = ::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    // If the picture cannot be loaded the size stays 0 by 0, which makes the comparisons with a
    // control's size fail instead of reading stray values.
    BITMAP size = {};
    ::GetObjectW(bitmap, sizeof(size), &size);
    ::DeleteObject(bitmap);
    const SIZE result = { size.bmWidth, size.bmHeight };
    return result;
}

// The window in its login state, the mouse away from it.
class SkinnedControlsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::SetCursorPos(0, 0);
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(mRun.Open());
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return ::IsWindowVisible(mRun.Window()) != 0; },
                                           TestSupport::_GENEROUS_WAIT));
        mRun.SendFromShell(_MESSAGE_SHOW_LOGIN);
    }

    // A failed case may leave the mouse button down.
    void TearDown() override
    {
        ::SetCursorPos(0, 0);
        // The pointer has left the controls by now, so this release does not end as a click on a
        // button that a failed test left pressed. The button's state belongs to the whole system
        // and would otherwise reach the next test.
        PressPrimaryButton(false);
    }

    std::vector<COLORREF> Shown(int id) { return ShownPixels(mRun.Window(), mRun.Placement(id)); }

    // The framework makes a new fixture for each test, so no test sees the choices or the typed
    // text of another.
    ShellWindowRun mRun;
};

}

TEST_F(SkinnedControlsWindow, EachPictureHasItsControlsSize)
{
    for (int id : { _LOGIN_BUTTON, _MONITOR_BUTTON, _REMEMBER_NAME_BOX, _REMEMBER_PASSWORD_BOX, _PUBLIC_PC_BOX })
    {
        const RECT place = mRun.Placement(id);
        const VKShellSkin::ButtonSkin* skin = VKShellSkin::ButtonSkinOf(id);
        // The first picture of the unchecked set and the last of the checked one stand for the
        // rest; for a box these are 185 and 190. The plain buttons are asked too, so their
        // mChecked must also name a set with a third picture.
        for (int picture : { skin->mUnchecked, skin->mChecked + 2 })
        {
            const SIZE size = PictureSize(picture);
            EXPECT_EQ(place.right - place.left, size.cx) << id << " picture " << picture;
            EXPECT_EQ(place.bottom - place.top, size.cy) << id << " picture " << picture;
        }
    }
    EXPECT_EQ(VKShellControl::_LIST_ITEM_HEIGHT, PictureSize(VKShellSkin::_LIST_ITEM_MIDDLE).cy);
    for (int list : { _THEME_LIST, _LANGUAGE_LIST })
    {
        RECT face;
        ::GetClientRect(mRun.Control(list), &face);
        // A client rectangle starts at 0, so its right edge is the width.
        EXPECT_EQ(face.right, PictureSize(VKShellSkin::_LIST_FACE).cx) << list;
    }
}

TEST_F(SkinnedControlsWindow, ACheckBoxShowsWhetherItIsChecked)
{
    const std::vector<COLORREF> unchecked = Shown(_REMEMBER_PASSWORD_BOX);
    mRun.Click(_REMEMBER_PASSWORD_BOX);
    ASSERT_EQ("checked", mRun.BoxState(_REMEMBER_PASSWORD_BOX));
    const std::vector<COLORREF> checked = Shown(_REMEMBER_PASSWORD_BOX);
    EXPECT_NE(unchecked, checked);
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-boxes-checked.png").c_str()));
    mRun.Click(_REMEMBER_PASSWORD_BOX);
    // The comparison is exact, which works because the pointer is away from the box in all three
    // readings; a hovered box would show another picture.
    EXPECT_EQ(unchecked, Shown(_REMEMBER_PASSWORD_BOX)) << "unchecked again, it looks as before";
}

TEST_F(SkinnedControlsWindow, AButtonLightsUnderTheMouseAndSinksWhilePressed)
{
    // The button must be enabled first: disabled it shows 176, the same picture as pressed,
    // whether the mouse is over it or not.
    mRun.Type(_ACCOUNT_EDIT, L"player");
    mRun.Type(_PASSWORD_EDIT, L"secret");
    ASSERT_TRUE(mRun.IsEnabled(_LOGIN_BUTTON));
    const std::vector<COLORREF> normal = Shown(_LOGIN_BUTTON);

    HWND login = mRun.Control(_LOGIN_BUTTON);
    mRun.PointAt(_LOGIN_BUTTON);
    // The window thread learns of the mouse by messages, so the state is awaited. PointerStays is
    // asked along with it, so that a pointer moved from outside does not pass for the one placed
    // here.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return mRun.PointerStays() && mRun.mControl.IsHovered(login); }));
    const std::vector<COLORREF> hovered = Shown(_LOGIN_BUTTON);
    EXPECT_NE(normal, hovered);
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-login-hover.png").c_str()));

    PressPrimaryButton(true);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return mRun.mControl.IsPressed(login); }));
    const std::vector<COLORREF> pressed = Shown(_LOGIN_BUTTON);
    EXPECT_NE(normal, pressed);
    EXPECT_NE(hovered, pressed);
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-login-pressed.png").c_str()));
    // Released away from the button: no click.
    mRun.PointAtClient(20, 300);
    PressPrimaryButton(false);
    // The hover must be gone before the pixels are read: the button goes back from 176 to 174 only
    // once the mouse has left it.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return mRun.PointerStays() && !mRun.mControl.IsHovered(login); }));
    EXPECT_EQ(normal, Shown(_LOGIN_BUTTON));
    EXPECT_TRUE(mRun.IsEnabled(_LOGIN_BUTTON));
}

TEST_F(SkinnedControlsWindow, TheOpenListLightsTheSelectedItemWithItsHighlight)
{
    // The second item is chosen so that the first stays plain and can serve as the comparison.
    mRun.Choose(_THEME_LIST, 1);
    HWND list = mRun.Control(_THEME_LIST);
    ::SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info = {};
    // GetComboBoxInfo fails unless the structure's size is filled in. It is needed for hwndList,
    // because the open list is a window of its own with its own client coordinates.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(::GetComboBoxInfo(list, &info));
    ASSERT_TRUE(::IsWindowVisible(info.hwndList));
    RECT open;
    ::GetClientRect(info.hwndList, &open);
    EXPECT_EQ(PictureSize(VKShellSkin::_LIST_ITEM_MIDDLE).cx, open.right) << "the open list shows its items whole";
    RECT first, second;
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, 0, (LPARAM) &first);
    ::SendMessageW(info.hwndList, LB_GETITEMRECT, 1, (LPARAM) &second);
    // A point of each item away from its name.
    const int x = 150, y = 3;
    ::RedrawWindow(info.hwndList, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(info.hwndList);
    const COLORREF plain = ::GetPixel(dc, first.left + x, first.top + y);
    const COLORREF lit = ::GetPixel(dc, second.left + x, second.top + y);
    ::ReleaseDC(info.hwndList, dc);
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-list-open.png").c_str()));
    ::SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);

    const COLORREF firstItem = ComposedPixel(0, VKShellSkin::_LIST_ITEM_FIRST, 0, 0, x, y);
    // The second item is expected with the middle picture, so the theme list needs at least three
    // entries; with two it would take the last one's. The highlight lies one pixel in from the
    // item's corner, hence the 1, 1.
    const COLORREF highlighted = ComposedPixel(VKShellSkin::_LIST_ITEM_MIDDLE, VKShellSkin::_LIST_HIGHLIGHT, 1, 1, x, y);
    EXPECT_TRUE(Near(firstItem, plain)) << std::hex << firstItem << " " << plain;
    EXPECT_TRUE(Near(highlighted, lit)) << std::hex << highlighted << " " << lit;
    // Both comparisons above allow a small difference, so this makes sure that the two expected
    // colours are not so close that a missing highlight would pass.
    EXPECT_FALSE(Near(plain, lit)) << "the highlight shows";
}

TEST_F(SkinnedControlsWindow, TheListFaceShowsItsPictureAndLightsUnderTheMouse)
{
    HWND list = mRun.Control(_THEME_LIST);
    // A point of the face between the chosen name and the arrow.
    const int x = 100, y = 10;
    // Each call forces a repaint of the list first, so the colour belongs to the hover state at
    // the moment of the call.
    auto shown = [&] {
        ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = ::GetDC(list);
        const COLORREF colour = ::GetPixel(dc, x, y);
        ::ReleaseDC(list, dc);
        return colour;
    };
    const COLORREF normal = shown();
    EXPECT_TRUE(Near(ComposedPixel(0, VKShellSkin::_LIST_FACE, 0, 0, x, y), normal)) << std::hex << normal;

    mRun.PointAt(_THEME_LIST);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return mRun.mControl.IsHovered(list); }));
    const COLORREF hovered = shown();
    // The hovered face is the picture right after the normal one.
    EXPECT_TRUE(Near(ComposedPixel(0, VKShellSkin::_LIST_FACE + 1, 0, 0, x, y), hovered)) << std::hex << hovered;
    EXPECT_FALSE(Near(normal, hovered));
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"window-list-hover.png").c_str()));
}
