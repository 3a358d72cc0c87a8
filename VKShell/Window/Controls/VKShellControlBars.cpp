// The two progress bars, painted with the window under their captions: the
// bar's frame, as many columns of its fill as its value, the overlay at the
// fill's end, and the value at the bar's right.
#include "VKShell/Window/Controls/VKShellControl.h"

#include "Source/Common/Text/String.h"

namespace
{

enum
{
    _BAR_FRAME = 194,
    _MANIFEST_FILL = 195,
    _GAME_FILES_FILL = 196,
    _BAR_OVERLAY = 197,
    _FILL_WIDTH = 254,
};

}

int VKShellControl::BarFillWidth(float percent)
{
    if (percent <= 0.0f)
        return 0;
    const int width = (int) (percent / 100.0f * _FILL_WIDTH + 0.5f);
    return width < _FILL_WIDTH ? width : _FILL_WIDTH;
}

void VKShellControl::PaintBars(HDC dc)
{
    if (mManifestBarShown)
        PaintBar(dc, mManifestPercent, _MANIFEST_FILL, 214, 190);
    if (mGameFilesBarShown)
        PaintBar(dc, mGameFilesPercent, _GAME_FILES_FILL, 274, 250);
}

void VKShellControl::PaintBar(HDC dc, float percent, int fill, int y, int top)
{
    const int width = BarFillWidth(percent);
    BlendPicture(dc, _BAR_FRAME, 341, y);
    if (width > 0)
        CopyPicture(dc, fill, 344, y + 3, width);
    if (percent > 0.1f && percent < 99.9f)
        BlendPicture(dc, _BAR_OVERLAY, 339 + width, y - 2);
    Tessik::String figure;
    figure.Format(L"%4.1f %%", (double) (percent > 99.9f ? 100.0f : percent));
    RECT place = { 549, top, 599, top + 20 };
    HGDIOBJ old = ::SelectObject(dc, Font(_FONT_TEXT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, figure, figure.Length(), &place, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
}
