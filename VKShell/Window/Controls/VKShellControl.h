// VKShellControl: the look of the main window's controls: their layout and
// visibility, their own window procedures, the mouse's hover over them, the
// language and theme lists, the login area, the status lines and the window's
// background. One instance lives around the modal window. The window thread
// paints; the shell thread may call the operations that set texts and
// visibility.
#pragma once

#include "VKShell/Language/VKShellLanguage.h"
#include "VKShell/Window/Controls/VKShellPictures.h"
#include "VKShell/Window/Controls/VKShellSkinLook.h"
#include "VKShell/Window/Controls/VKShellSurface.h"
#include "VKShell/Window/Fonts/VKShellWindowFont.h"

#include "Common/Array.h"
#include "Common/Singleton.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

class VKShellContext;

class VKShellControl : public Tessik::Singleton<VKShellControl>
{
public:
    enum
    {
        _THEME_NUMBER = 3,
        // Height of an item of the theme and language lists, in pixels.
        _LIST_ITEM_HEIGHT = 20,
        _LIST_ITEM_WIDTH = 200,
        // The backdrop of the background percentage.
        _PERCENT_BACKDROP = 198,
        // The controls' fonts: the small and the normal text, the titles and
        // the large titles.
        _FONT_SMALL = 0,
        _FONT_TEXT,
        _FONT_TITLE,
        _FONT_LARGE,
        _FONT_NUMBER,
        // The background picture of theme i is this + i.
        _BACKGROUND_PICTURE = 150,
    };

    // Empty lists; theme and language index 0; the login area not shown.
    VKShellControl();

    // Lays the controls out, hides those not shown yet and sets their first
    // texts.
    void SetUpControls(HWND window);
    // Makes the four fonts and the drawing surfaces and gives each control
    // its font.
    void SetFonts(HWND window);
    // One of the four fonts (_FONT_SMALL ...), made when first asked for.
    HFONT Font(int which);

    // The language list: one item per offered language, the entry whose code
    // equals code (ignoring case) selected, else the first.
    void FillLanguageList(HWND combo, Tessik::StringPtr code);
    // The theme list: the three theme names of the current tables, index selected.
    void FillThemeList(HWND combo, int index);
    // Makes index the current theme (nothing when it is already) and repaints
    // the window; the context's theme follows. Asserts "index < mThemeArray.Number( )".
    void ApplyTheme(HWND window, _dword index);
    // The player chose the language at index: nothing when it is the current
    // one; otherwise the launch settings take its code, its tables are loaded
    // and the footer line asks for a restart; the news page is navigated again
    // with the new code. Asserts "index < mLanguageArray.Number( )".
    void SwitchLanguage(HWND window, _dword index);

    // Once (however often it is asked): the account area replaces the progress
    // area, both bars included, and LOGIN takes its caption.
    void ShowLoginState(HWND window);
    // LOGIN was pressed: the status line says so and LOGIN is disabled.
    void LoginPressed(HWND window);
    // LOGIN is enabled exactly when both account fields hold text.
    void UpdateLogin(HWND window);

    // The progress areas. The shell thread calls them; each sets flags and
    // values and asks for a repaint. A bar's value repaints only when it
    // moved by 0.1 percentage points or more, the background percentage by 1
    // point or more.
    // A bar shown or not (only a change acts): the manifest bar shown hides
    // the error line; either bar hidden hides both.
    void ShowManifestBar(HWND window, _bool shown);
    void ShowGameFilesBar(HWND window, _bool shown);
    // Once: the background percentage is shown, at fraction (0..1) from its
    // first paint.
    void ShowBackgroundPercent(HWND window, float fraction);
    // The background percentage as painted: "%3.1f %%", 100.0 above 99.0.
    Tessik::String BackgroundPercentText() const;
    // The width in pixels of a bar's fill at percent: 0 at 0, at most 254.
    static int BarFillWidth(float percent);
    // The manifest bar's value (0..1). While the bar is hidden, the
    // background-version line is shown and no manifest task runs, the value
    // goes to the background percentage line as a whole number instead.
    void SetManifestBarValue(HWND window, float fraction, _bool manifestTaskRuns);
    void SetGameFilesBarValue(HWND window, float fraction);
    void SetBackgroundPercentValue(HWND window, float fraction);
    // Line 1010 = "<font color=00FFFF>Version version</font>", shown.
    void ShowBackgroundVersion(HWND window, Tessik::StringPtr version);
    // Line 1035 = "Game Version <font color=00FFFF>version</font>"; the
    // background lines are hidden and LOGIN follows the account fields.
    void ShowCurrentVersion(HWND window, Tessik::StringPtr version);

    // Paints the window's background and the background percentage.
    void Paint(HWND window, HDC dc);
    // Deletes the drawing resources; they are made again when next needed.
    void Release();
    // An edit's colours: white text on a transparent background over a brush
    // of the window's background behind the edit, made once per edit and kept
    // until the theme changes.
    HBRUSH EditBrush(HWND window, HWND edit, HDC dc);
    // Draws an owner-drawn control: a status line, a skinned button or check
    // box, or a list's face or item; 1 when drawn.
    _bool DrawItem(const DRAWITEMSTRUCT& item);
    // Paints the face of the theme or language list: the background behind
    // it, the face's picture for the list's look and the chosen entry's name.
    void PaintListFace(HWND list, HDC dc);
    // The look of a skinned control now: disabled, under the mouse (as hover
    // tracking has it), pressed there.
    VKShellSkinLook LookOf(HWND control) const;

    // 1 when control is the one under the mouse (hover tracking).
    _bool IsHovered(HWND control) const;
    // 1 when control is under the mouse while the primary mouse button (the
    // swapped one when the system swaps them) is down.
    _bool IsPressed(HWND control) const;

    Tessik::Array<LanguageEntry> mLanguageArray;
    Tessik::Array<Tessik::String> mThemeArray;
    int mTheme;
    _dword mLanguage;
    _bool mLoginStateShown;
    _bool mManifestBarShown;
    _bool mGameFilesBarShown;
    _bool mBackgroundLineShown;
    _bool mBackgroundPercentShown;
    // The last drawn values, in percent.
    float mManifestPercent;
    float mGameFilesPercent;
    float mBackgroundPercent;

private:
    struct EditBrushRecord
    {
        HWND mEdit;
        HBITMAP mPiece;
        HBRUSH mBrush;
    };

    HBITMAP MakeBackgroundPiece(HWND window, HWND control);
    HDC ComposedBackground(HWND window);
    void CopyBackgroundPiece(HDC dc, HWND control, const RECT& rectangle);
    LRESULT EraseWithBackground(HWND control, HDC dc);
    // The work, spare and background surfaces of the client's size; 1 when
    // they exist.
    _bool MakeSurfaces(HWND window);
    void ReleaseSurfaces();
    void DrawRichTextLine(const DRAWITEMSTRUCT& item);
    // Blends picture (premultiplied by its alpha) onto dc at (x, y); 1 when drawn.
    _bool BlendPicture(HDC dc, int picture, int x, int y);
    // Copies the first width columns of picture onto dc at (x, y); 1 when drawn.
    _bool CopyPicture(HDC dc, int picture, int x, int y, int width);
    void DiscardEditBrushes();
    void RepaintAllButNews(HWND window);

    // The controls' own procedures in place of their classes' (one per class,
    // taken from the first control); each control gets its class's back when
    // it is destroyed.
    void SubclassControls(HWND window);
    void Subclass(HWND control, WNDPROC procedure, WNDPROC& old);
    static LRESULT CALLBACK StaticProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK EditProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK ButtonProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK ComboProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam);
    static LRESULT Restore(HWND control, WNDPROC old, UINT message, WPARAM wparam, LPARAM lparam);
    // Hover tracking of the mouse over buttons, boxes and lists, from the
    // control's mouse messages (the control's own handling still runs).
    void TrackMouse(HWND control, UINT message);
    // The grey hint of an empty field without the focus, over its painting.
    void PaintHint(HWND edit);

    Tessik::Array<EditBrushRecord> mEditBrushes;
    WNDPROC mOldStaticProc;
    WNDPROC mOldButtonProc;
    WNDPROC mOldEditProc;
    WNDPROC mOldComboProc;
    // The control under the mouse, null when none is tracked.
    HWND mHovered;
    // The work surface where a paint is composed, the spare one where a line
    // is drawn, and the back buffer that holds the composed background.
    VKShellSurface mWorkSurface;
    VKShellSurface mSpareSurface;
    VKShellSurface mBackBuffer;
    // The skin pictures, loaded once.
    VKShellPictures mPictures;
    int mComposedTheme;
    _bool mComposedLogin;
    VKShellWindowFont mFonts[_FONT_NUMBER];

    void DrawListItem(const DRAWITEMSTRUCT& item);
    _bool DrawSkinnedButton(const DRAWITEMSTRUCT& item);
    void PaintBackgroundPercent(HDC dc);
    void PaintBars(HDC dc);
    void PaintBar(HDC dc, float percent, int fill, int y, int top);
    const Tessik::String* ListItemName(_dword list, _dword index) const;
    COLORREF BackgroundColour() const;
};
