/*
 * Maps a control id and its mouse state to a picture number. ButtonSkinOf finds the first numbers
 * of a button's triples, and ChoosePicture adds 0, 1 or 2 to the one it is given.
 */
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellSkinLook.h"

using namespace VKShellWindow;

namespace VKShellSkin
{

namespace
{

// An unchecked box uses 185 to 187, a checked one 188 to 190; the plain buttons have one triple
// for both states.
const ButtonSkin _BUTTONS[] = {
    { _LOGIN_BUTTON, 174, 174, _true },
    { _MONITOR_BUTTON, 168, 168, _false },
    { _FOLDER_BUTTON, 171, 171, _true },
    { _REMEMBER_NAME_BOX, 185, 188, _false },
    { _REMEMBER_PASSWORD_BOX, 185, 188, _false },
    { _PUBLIC_PC_BOX, 185, 188, _false },
    { _PROGRAM_GROUP_BOX, 185, 188, _false },
    { _SHORTCUT_BOX, 185, 188, _false },
};

}

const ButtonSkin* ButtonSkinOf(int id)
{
    for (const ButtonSkin& skin : _BUTTONS)
    {
        if (skin.mId == id)
            return &skin;
    }
    return _null;
}

int ChoosePicture(int first, const VKShellSkinLook& look)
{
    if (look.mDisabled)
        return first + 2;
    if (look.mHovered)
        return look.mPressed ? first + 2 : first + 1;
    return first;
}

int ListItemPicture(int index, int count)
{
    // A list of one item gets the first picture, as this test comes before the last.
    if (index == 0)
        return _LIST_ITEM_FIRST;
    return index == count - 1 ? _LIST_ITEM_LAST : _LIST_ITEM_MIDDLE;
}

}
