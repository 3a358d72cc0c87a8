// VKShellFrame: the main window's own caption and border in place of the
// system's: a 25-pixel caption drawn from bitmaps with the window title, 2-pixel
// borders, shaped top corners cut out of the window's region, and its own
// minimise and close buttons (the close button gives the window the system
// close command). The dialog procedure hands it the messages it does not
// handle itself. One instance lives around the modal window; window thread
// only.
#pragma once

#include "VKShell/Window/Fonts/VKShellWindowFont.h"

#include "Common/Singleton.h"
#include "Common/TessikTypes.h"

#include <windows.h>

class VKShellFrame : public Tessik::Singleton<VKShellFrame>
{
public:
    enum
    {
        _CAPTION_HEIGHT = 25,
        _BORDER_WIDTH = 2,
        _CAP_WIDTH = 34,
        _BUTTON_SIZE = 19,
        // Button states: the row of the button's strip.
        _BS_NORMAL = 0,
        _BS_PRESSED = 1,
        _BS_HOVER = 2,
        // A button in this state keeps it whatever the mouse does.
        _BS_KEEP = 3,
        _BS_MAX = 4,
        // What a screen point is over.
        _HIT_NONE = 0,
        _HIT_MINIMISE = 1,
        _HIT_CLOSE = 2,
        _TITLE_COLOUR = 0xE59A92,
        _TITLE_POINTS = 12,
        _TITLE_LENGTH = 1024,
        // Resources: the caption font and the two corner masks.
        _RESOURCE_FONT = 140,
        _RESOURCE_LEFT_MASK = 123,
        _RESOURCE_RIGHT_MASK = 127,
        // The pictures, in the order of their resources.
        _PICTURE_CAPTION_LEFT = 0,
        _PICTURE_CAPTION_MIDDLE,
        _PICTURE_CAPTION_RIGHT,
        _PICTURE_LIT_CAPTION_LEFT,
        _PICTURE_LIT_CAPTION_MIDDLE,
        _PICTURE_LIT_CAPTION_RIGHT,
        _PICTURE_MINIMISE,
        _PICTURE_LIT_MINIMISE,
        _PICTURE_CLOSE,
        _PICTURE_LIT_CLOSE,
        _PICTURE_BORDER,
        _PICTURE_NUMBER,
    };

    // Nothing loaded; the system's caption and frame metrics read.
    VKShellFrame();

    // Takes over window's frame: resizes it so that its client area keeps its
    // size inside the own caption and borders, loads the pictures, the font
    // and the corner masks and cuts the corners out of the window's region.
    void SetUp(HWND window);
    // One message of the window: 0 when the frame handled it (its result in
    // result), non-zero when the window's default handling must run.
    _dword Handle(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // Deletes the pictures, surfaces, regions and the font; the frame may be
    // set up again.
    void Release();

    // The caption button under a point, both in screen coordinates, for a
    // window at frame: _HIT_MINIMISE, _HIT_CLOSE or _HIT_NONE.
    _dword ButtonAt(const RECT& frame, POINT point) const;

    int mMinBtnState;
    int mCloseBtnState;
    _bool mMinBtnPressed;
    _bool mCloseBtnPressed;
    _bool mCaptionLit;

private:
    void Paint(_bool captionOnly);
    void PaintCaption(HDC dc, int width);
    void PaintBorders(HDC dc, int width, int height);
    void PaintButton(HDC dc, int picture, int state, int x);
    void PaintTitle(HDC dc, int width);

    _dword HitTest(LPARAM lparam, LRESULT& result);
    _dword CalculateSize(LPARAM lparam, LRESULT& result);
    _dword ButtonDown(WPARAM wparam, LPARAM lparam, LRESULT& result);
    _dword ButtonUp(POINT point);
    _dword Activate(WPARAM wparam, LPARAM lparam, LRESULT& result);
    LRESULT WithoutSystemMenu(UINT message, WPARAM wparam, LPARAM lparam);
    void UpdateButtons(POINT point, _bool buttonDown);
    void UpdateButton(int& state, _bool& pressed, _bool inside, _bool buttonDown);
    void UpdateCaptionLight(POINT point);

    void FitWindow();
    void LoadPictures();
    void LoadFont();
    HRGN ReadMask(int resource, int left) const;
    void CutCorners();

    HWND mWindow;
    int mCaptionHeight;
    int mFrameWidth;
    int mFrameHeight;
    HBITMAP mPictures[_PICTURE_NUMBER];
    HDC mSurfaces[_PICTURE_NUMBER];
    HBITMAP mOldPictures[_PICTURE_NUMBER];
    HRGN mLeftCorner;
    HRGN mRightCorner;
    VKShellWindowFont mFont;
    int mSideAdjust;
    int mTopAdjust;
};
