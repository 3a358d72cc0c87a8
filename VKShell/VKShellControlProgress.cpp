// The progress areas of the window: the manifest bar (1022), the game-files
// bar (1033), the background-version line (1010), the whole-number line (1011)
// and the background percentage painted over its backdrop. The bars are owner-drawn lines: their caption over a fill
// as wide as their value, the percentage at their right end.
#include "VKShellControl.h"
#include "VKShellControlMarkup.h"
#include "VKShellWindow.h"

#include "Common/Trace.h"

using namespace VKShellWindow;

namespace
{

// Smallest change, in percentage points, that makes a bar store and redraw its value. Smaller
// changes are not lost: the next value is compared with the last stored one, so they add up until
// the step is reached.
const float _BAR_STEP = 0.1f;
const float _PERCENT_STEP = 1.0f;
const COLORREF _BAR_FILL = RGB(40, 110, 170);

// The area is in the window's client coordinates, and its background is not erased before the
// repaint.
void RepaintArea(HWND window, int left, int top, int right, int bottom)
{
    const RECT area = { left, top, right, bottom };
    ::InvalidateRect(window, &area, FALSE);
}

void Repaint(HWND window, int id)
{
    ::InvalidateRect(::GetDlgItem(window, id), _null, TRUE);
}

void SetShown(HWND window, int id, _bool shown)
{
    ::ShowWindow(::GetDlgItem(window, id), shown ? SW_SHOW : SW_HIDE);
}

// Counts a move in either direction, so a value that falls from 80 to 0 for a new task is taken
// over as well. With a step of 0.1, going from 42.0 to 42.05 is no move.
_bool MovedBy(float percent, float last, float step)
{
    const float moved = percent > last ? percent - last : last - percent;
    return moved >= step;
}

// What a bar shows as its figure: 100.0 once it is above 99.9.
float ShownPercent(float percent)
{
    // The last stored value may be 99.95, and a following 100.0 is then less than a bar step away
    // and is refused. Rounding up here still lets the bar end full.
    return percent > 99.9f ? 100.0f : percent;
}

}

// The two bars are tied together when hiding: hiding this one hides the game-files bar too.
// Showing it hides the error line instead and leaves the other bar as it is.
void VKShellControl::ShowManifestBar(HWND window, _bool shown)
{
    // An unchanged state returns here, so repeated calls neither move the control nor hide an
    // error line shown since.
    if (shown == mManifestBarShown)
        return;
    mManifestBarShown = shown;
    ::MoveWindow(::GetDlgItem(window, _MANIFEST_BAR), 341, 190, 208, 20, FALSE);
    if (!shown)
    {
        mGameFilesBarShown = _false;
        SetShown(window, _GAME_FILES_BAR, _false);
    }
    else
        SetShown(window, _ERROR_LINE, _false);
    SetShown(window, _MANIFEST_BAR, shown);
    Repaint(window, _MANIFEST_BAR);
}

// Hiding this bar also hides the manifest bar; showing it touches neither that bar nor the error
// line.
void VKShellControl::ShowGameFilesBar(HWND window, _bool shown)
{
    if (shown == mGameFilesBarShown)
        return;
    mGameFilesBarShown = shown;
    ::MoveWindow(::GetDlgItem(window, _GAME_FILES_BAR), 341, 250, 208, 20, FALSE);
    if (!shown)
    {
        mManifestBarShown = _false;
        SetShown(window, _MANIFEST_BAR, _false);
    }
    SetShown(window, _GAME_FILES_BAR, shown);
    Repaint(window, _GAME_FILES_BAR);
}

// Until this flag is set, SetBackgroundPercentValue stores nothing and PaintBackgroundPercent
// draws nothing.
void VKShellControl::ShowBackgroundPercent(HWND window)
{
    if (mBackgroundPercentShown)
        return;
    mBackgroundPercentShown = _true;
    RepaintArea(window, 547, 250, 607, 292);
}

// One value with two possible places. While the manifest bar is shown, the value is stored and
// DrawBar paints it. While it is hidden, the value goes as text to the background line, but only
// if that line is shown and no manifest task runs. Otherwise nothing is stored, so the change
// still counts at the next call.
void VKShellControl::SetManifestBarValue(HWND window, float fraction, _bool manifestTaskRuns)
{
    const float percent = fraction * 100.0f;
    if (!MovedBy(percent, mManifestPercent, _BAR_STEP))
        return;
    if (mManifestBarShown)
    {
        mManifestPercent = percent;
        Repaint(window, _MANIFEST_BAR);
        return;
    }
    if (!mBackgroundLineShown || manifestTaskRuns)
        return;
    mManifestPercent = percent;
    Tessik::String text;
    // The cast cuts the fraction off: 42.9 is written as 42 %.
    text.Format(L"%d %%", (int) percent);
    ::SetDlgItemTextW(window, _BACKGROUND_PERCENT_LINE, text);
    Repaint(window, _LOGIN_BUTTON);
}

void VKShellControl::SetGameFilesBarValue(HWND window, float fraction)
{
    const float percent = fraction * 100.0f;
    // A hidden bar keeps its old value, so the first call after it is shown is compared with what
    // was last stored.
    if (!mGameFilesBarShown || !MovedBy(percent, mGameFilesPercent, _BAR_STEP))
        return;
    mGameFilesPercent = percent;
    Repaint(window, _GAME_FILES_BAR);
}

void VKShellControl::SetBackgroundPercentValue(HWND window, float fraction)
{
    const float percent = fraction * 100.0f;
    if (!mBackgroundPercentShown || !MovedBy(percent, mBackgroundPercent, _PERCENT_STEP))
        return;
    mBackgroundPercent = percent;
    RepaintArea(window, 547, 230, 607, 292);
}

Tessik::String VKShellControl::BackgroundPercentText() const
{
    Tessik::String text;
    // Stored values move by at least 1.0, so after 99.2 a final 100.0 is only 0.8 away and is
    // refused. Showing 100.0 for anything above 99.0 covers that case; at exactly 99.0 the step to
    // 100.0 is still accepted.
    text.Format(L"%3.1f %%", (double) (mBackgroundPercent > 99.0f ? 100.0f : mBackgroundPercent));
    return text;
}

// The background percentage over its backdrop, in white, centred in its place.
void VKShellControl::PaintBackgroundPercent(HDC dc)
{
    if (!mBackgroundPercentShown)
        return;
    LoadPercentResources();
    BITMAP size = {};
    // Without the backdrop only the picture is left out; the figure is still drawn.
    if (mPercentBackdrop != _null && ::GetObjectW(mPercentBackdrop, sizeof(size), &size) != 0)
    {
        HDC picture = ::CreateCompatibleDC(dc);
        // The previous object is put back before the memory DC is deleted, so the bitmap is free
        // to be selected again at the next paint.
        HGDIOBJ old = ::SelectObject(picture, mPercentBackdrop);
        // A constant alpha of 255 leaves the blending to the bitmap's own alpha channel.
        const BLENDFUNCTION blend = { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
        ::AlphaBlend(dc, 560, 250, size.bmWidth, size.bmHeight, picture, 0, 0, size.bmWidth, size.bmHeight, blend);
        ::SelectObject(picture, old);
        ::DeleteDC(picture);
    }
    const Tessik::String text = BackgroundPercentText();
    RECT place = { 547, 260, 607, 272 };
    // The stock font stands in when the figure's font did not load; being a stock object, it needs
    // no deletion.
    HGDIOBJ old = ::SelectObject(dc, mFigureFont.Handle() != _null ? (HGDIOBJ) mFigureFont.Handle() : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, text, text.Length(), &place, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

// Once: the backdrop picture and the figure's font, whose face the process
// takes from the executable's font resource.
void VKShellControl::LoadPercentResources()
{
    if (mFigureFont.Handle() != _null)
        return;
    HINSTANCE module = ::GetModuleHandleW(_null);
    // A DIB section keeps the resource's pixel format, and with it the alpha channel that
    // AlphaBlend reads.
    mPercentBackdrop = (HBITMAP) ::LoadImageW(module, MAKEINTRESOURCEW(_PERCENT_BACKDROP), IMAGE_BITMAP, 0, 0,
                                              LR_CREATEDIBSECTION);
    if (mPercentBackdrop == _null)
        Tessik::Trace::PrintError(L"[SHELL] The background percentage's backdrop is missing\r\n");
    mFigureFont.Load(_FIGURE_FONT, L"DejaVu Sans", 10, FW_BOLD);
}

void VKShellControl::Release()
{
    if (mPercentBackdrop != _null)
        ::DeleteObject(mPercentBackdrop);
    // Cleared so that a second Release does not delete the picture again.
    mPercentBackdrop = _null;
    mFigureFont.Release();
    DiscardEditBrushes();
    ReleaseBackground();
}

void VKShellControl::ShowBackgroundVersion(HWND window, Tessik::StringPtr version)
{
    Tessik::String text;
    text.Format(L"<font color=00FFFF>%s %s</font>", VKShellLanguage::GetSingleton()->GetShellUIText(L"SHELLUI_VERSION").Text(),
                version.Text());
    ::SetDlgItemTextW(window, _BACKGROUND_VERSION_LINE, text);
    SetShown(window, _BACKGROUND_VERSION_LINE, _true);
    // From here on SetManifestBarValue may write its percentage to the background line while the
    // manifest bar is hidden.
    mBackgroundLineShown = _true;
}

void VKShellControl::ShowCurrentVersion(HWND window, Tessik::StringPtr version)
{
    Tessik::String text;
    text.Format(L"%s <font color=00FFFF>%s</font>",
                VKShellLanguage::GetSingleton()->GetShellUIText(L"SHELLUI_GAME_NOWVERSION").Text(), version.Text());
    ::SetDlgItemTextW(window, _CURRENT_VERSION_LINE, text);
    SetShown(window, _BACKGROUND_VERSION_LINE, _false);
    SetShown(window, _BACKGROUND_PERCENT_LINE, _false);
    // Ends the background percentage: with the bar hidden too, SetManifestBarValue now drops its
    // values.
    mBackgroundLineShown = _false;
    if (mLoginStateShown)
        UpdateLogin(window);
}

// The bar's fill (its value of the control's width), its caption and, at its
// right end, its value as "%4.1f %%".
void VKShellControl::DrawBar(const DRAWITEMSTRUCT& item)
{
    // An item other than the manifest bar is drawn with the game-files value.
    const float percent = ShownPercent(item.CtlID == _MANIFEST_BAR ? mManifestPercent : mGameFilesPercent);
    RECT fill = item.rcItem;
    // Adding 0.5 rounds to the nearest pixel: a width of 208 at 42.3 percent gives 87.98 and so a
    // fill of 88 pixels.
    fill.right = fill.left + (LONG) ((fill.right - fill.left) * percent / 100.0f + 0.5f);
    HBRUSH brush = ::CreateSolidBrush(_BAR_FILL);
    ::FillRect(item.hDC, &fill, brush);
    ::DeleteObject(brush);
    _char caption[1024];
    ::GetWindowTextW(item.hwndItem, caption, 1024);
    HGDIOBJ old = ::SelectObject(item.hDC, (HGDIOBJ) ::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    VKShellControlMarkup::DrawLine(item.hDC, item.rcItem, caption, VKShellControlMarkup::_ALIGN_LEFT);
    Tessik::String figure;
    figure.Format(L"%4.1f %%", (double) percent);
    VKShellControlMarkup::DrawLine(item.hDC, item.rcItem, figure, VKShellControlMarkup::_ALIGN_RIGHT);
    ::SelectObject(item.hDC, old);
}
