// The progress areas of the window: the manifest bar and the game-files bar
// (captions in 1022 and 1033, the bars painted with the window), the
// background-version line (1010), the whole-number line (1011) and the
// background percentage painted over its backdrop. The bars are owner-drawn lines: their caption over a fill
// as wide as their value, the percentage at their right end.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Controls/VKShellControlMarkup.h"

#include "Source/Common/Diagnostics/Trace.h"

using namespace VKShellWindow;

namespace
{

// In percent points: a value that has moved less than this since it was last taken over causes no
// repaint.
const float _BAR_STEP = 0.1f;
const float _PERCENT_STEP = 1.0f;

// The window's area and the controls over it are painted again.
void RepaintArea(HWND window, int left, int top, int right, int bottom)
{
    // The captions are child windows above the bars, so they are invalidated along with the area;
    // the painting itself waits for the next WM_PAINT.
    const RECT area = { left, top, right, bottom };
    ::RedrawWindow(window, &area, _null, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void RepaintManifestBar(HWND window)
{
    RepaintArea(window, 341, 190, 602, 229);
}

void RepaintGameFilesBar(HWND window)
{
    RepaintArea(window, 341, 250, 602, 289);
}

void Repaint(HWND window, int id)
{
    ::InvalidateRect(::GetDlgItem(window, id), _null, TRUE);
}

void SetShown(HWND window, int id, _bool shown)
{
    ::ShowWindow(::GetDlgItem(window, id), shown ? SW_SHOW : SW_HIDE);
}

// Compares with the last value taken over, not the last one reported, so small moves add up: after
// 10.0 with a step of 0.1, 10.06 is dropped but 10.12 passes. Moves downwards count the same way.
_bool MovedBy(float percent, float last, float step)
{
    const float moved = percent > last ? percent - last : last - percent;
    return moved >= step;
}

}

// Showing the bar hides the error line; hiding it hides the game-files bar as well. The bar is
// painted from the flag while the control holds its caption, so both have to change together.
void VKShellControl::ShowManifestBar(HWND window, _bool shown)
{
    if (shown == mManifestBarShown)
        return;
    mManifestBarShown = shown;
    ::MoveWindow(::GetDlgItem(window, _MANIFEST_BAR), 341, 190, 208, 20, FALSE);
    if (!shown)
    {
        // The other bar goes too, and its area with it.
        mGameFilesBarShown = _false;
        SetShown(window, _GAME_FILES_BAR, _false);
        RepaintGameFilesBar(window);
    }
    else
        SetShown(window, _ERROR_LINE, _false);
    SetShown(window, _MANIFEST_BAR, shown);
    RepaintManifestBar(window);
}

// Hiding works as in ShowManifestBar and takes the manifest bar along; showing leaves the error
// line as it is.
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
        RepaintManifestBar(window);
    }
    SetShown(window, _GAME_FILES_BAR, shown);
    RepaintGameFilesBar(window);
}

void VKShellControl::ShowBackgroundPercent(HWND window, float fraction)
{
    // While the percentage is on show this changes nothing; new values go through
    // SetBackgroundPercentValue.
    if (mBackgroundPercentShown)
        return;
    mBackgroundPercent = fraction * 100.0f;
    mBackgroundPercentShown = _true;
    RepaintArea(window, 547, 250, 607, 292);
}

// Sends the manifest value to one of two places: the bar when it is shown, else the whole-number
// line that goes with the background version, unless the manifest task runs.
void VKShellControl::SetManifestBarValue(HWND window, float fraction, _bool manifestTaskRuns)
{
    const float percent = fraction * 100.0f;
    if (!MovedBy(percent, mManifestPercent, _BAR_STEP))
        return;
    if (mManifestBarShown)
    {
        mManifestPercent = percent;
        RepaintManifestBar(window);
        return;
    }
    // A value that goes nowhere is not kept, so mManifestPercent stays at the last one shown and
    // the next report is compared with that.
    if (!mBackgroundLineShown || manifestTaskRuns)
        return;
    mManifestPercent = percent;
    Tessik::String text;
    // The cast drops the fraction: 0.429 becomes 42.9 and reads 42 %.
    text.Format(L"%d %%", (int) percent);
    ::SetDlgItemTextW(window, _BACKGROUND_PERCENT_LINE, text);
    Repaint(window, _LOGIN_BUTTON);
}

void VKShellControl::SetGameFilesBarValue(HWND window, float fraction)
{
    const float percent = fraction * 100.0f;
    // Values that arrive while the bar is hidden are dropped, not stored.
    if (!mGameFilesBarShown || !MovedBy(percent, mGameFilesPercent, _BAR_STEP))
        return;
    mGameFilesPercent = percent;
    RepaintGameFilesBar(window);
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
    // Anything above 99 reads as 100.0 %, so 99.4 does too, while 99.0 stays 99.0 %.
    text.Format(L"%3.1f %%", (double) (mBackgroundPercent > 99.0f ? 100.0f : mBackgroundPercent));
    return text;
}

// The background percentage over its backdrop, in white, centred in its place.
void VKShellControl::PaintBackgroundPercent(HDC dc)
{
    if (!mBackgroundPercentShown)
        return;
    BlendPicture(dc, _PERCENT_BACKDROP, 560, 250);
    const Tessik::String text = BackgroundPercentText();
    RECT place = { 547, 260, 607, 272 };
    HGDIOBJ old = ::SelectObject(dc, Font(_FONT_TITLE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, text, text.Length(), &place, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

void VKShellControl::Release()
{
    for (VKShellWindowFont& font : mFonts)
        font.Release();
    DiscardEditBrushes();
    ReleaseSurfaces();
    mPictures.Release();
}

void VKShellControl::ShowBackgroundVersion(HWND window, Tessik::StringPtr version)
{
    Tessik::String text;
    text.Format(L"<font color=00FFFF>%s %s</font>", VKShellLanguage::GetSingleton()->GetShellUIText(L"SHELLUI_VERSION").Text(),
                version.Text());
    ::SetDlgItemTextW(window, _BACKGROUND_VERSION_LINE, text);
    SetShown(window, _BACKGROUND_VERSION_LINE, _true);
    // From now on SetManifestBarValue may write to the whole-number line.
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
    mBackgroundLineShown = _false;
    // With the account area on show, the login button is set afresh from the edits, which also
    // undoes the disabling by LoginPressed when both hold text.
    if (mLoginStateShown)
        UpdateLogin(window);
}
