// The controls' four fonts, each in a face that the executable embeds as a
// font resource (free faces in place of the look's own), and the font that
// each control shows its text in.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"

using namespace VKShellWindow;

namespace
{

struct FontKind
{
    int mResource;
    const _char* mFace;
    int mPoints;
    int mWeight;
};

// By _FONT_SMALL ... _FONT_LARGE: the texts' face at 8 and 10 points, the
// titles' face at 10 and 14.
const FontKind _FONTS[VKShellControl::_FONT_NUMBER] = {
    { 140, L"DejaVu Sans", 8, FW_NORMAL },
    { 140, L"DejaVu Sans", 10, FW_NORMAL },
    { 141, L"DejaVu Sans", 10, FW_BOLD },
    { 141, L"DejaVu Sans", 14, FW_BOLD },
};

const struct
{
    int mId;
    int mFont;
} _CONTROL_FONTS[] = {
    { _LAUNCHER_VERSION_LINE, VKShellControl::_FONT_LARGE },
    { _CURRENT_VERSION_LINE, VKShellControl::_FONT_TEXT },
    { _PROGRESS_LINE, VKShellControl::_FONT_TEXT },
    { _STATUS_LINE, VKShellControl::_FONT_TEXT },
    { _BACKGROUND_VERSION_LINE, VKShellControl::_FONT_TEXT },
    { _BACKGROUND_PERCENT_LINE, VKShellControl::_FONT_TEXT },
    { _ERROR_LINE, VKShellControl::_FONT_TEXT },
    { _MANIFEST_BAR, VKShellControl::_FONT_TEXT },
    { _GAME_FILES_BAR, VKShellControl::_FONT_TEXT },
    { _ACCOUNT_EDIT, VKShellControl::_FONT_TEXT },
    { _PASSWORD_EDIT, VKShellControl::_FONT_TEXT },
    { _FOLDER_EDIT, VKShellControl::_FONT_TEXT },
    { _FOOTER_LINE, VKShellControl::_FONT_SMALL },
    { _REMEMBER_NAME_LABEL, VKShellControl::_FONT_SMALL },
    { _REMEMBER_PASSWORD_LABEL, VKShellControl::_FONT_SMALL },
    { _PUBLIC_PC_LABEL, VKShellControl::_FONT_SMALL },
    { _PROGRAM_GROUP_LABEL, VKShellControl::_FONT_SMALL },
    { _SHORTCUT_LABEL, VKShellControl::_FONT_SMALL },
    { _FOLDER_BUTTON, VKShellControl::_FONT_SMALL },
    { _THEME_LIST, VKShellControl::_FONT_TITLE },
    { _LANGUAGE_LIST, VKShellControl::_FONT_TITLE },
    { _LOGIN_BUTTON, VKShellControl::_FONT_TITLE },
};

}

HFONT VKShellControl::Font(int which)
{
    const FontKind& kind = _FONTS[which];
    if (mFonts[which].Handle() == _null)
        mFonts[which].Load(kind.mResource, kind.mFace, kind.mPoints, kind.mWeight);
    return mFonts[which].Handle();
}

void VKShellControl::SetFonts(HWND window)
{
    for (int which = 0; which < _FONT_NUMBER; which++)
        Font(which);
    MakeSurfaces(window);
    for (const auto& each : _CONTROL_FONTS)
        ::SendDlgItemMessageW(window, each.mId, WM_SETFONT, (WPARAM) Font(each.mFont), FALSE);
}
