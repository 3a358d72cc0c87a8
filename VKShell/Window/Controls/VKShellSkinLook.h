// VKShellSkinLook: which picture a skinned button, check box or list face
// shows. Each has a triple of pictures (normal, hover, pressed); a disabled
// control shows its third, a check box takes the triple of its checked state.
#pragma once

#include "Common/TessikTypes.h"

struct VKShellSkinLook
{
    _bool mDisabled;
    // The control is the one under the mouse.
    _bool mHovered;
    // The primary mouse button is down.
    _bool mPressed;
};

namespace VKShellSkin
{

enum
{
    // The face of the theme and language lists, their items (first, middle,
    // last) and the light over the selected item.
    _LIST_FACE = 179,
    _LIST_ITEM_FIRST = 182,
    _LIST_ITEM_MIDDLE = 183,
    _LIST_ITEM_LAST = 184,
    _LIST_HIGHLIGHT = 178,
};

// A skinned button: the first pictures of its triples and whether its caption
// is drawn over them.
struct ButtonSkin
{
    int mId;
    int mUnchecked;
    int mChecked;
    _bool mCaption;
};

// The skin of the button with control id; null for a button without pictures.
const ButtonSkin* ButtonSkinOf(int id);
// The picture of the triple that starts at first: the third when disabled;
// over a hovered control the second, or the third while pressed; else the first.
int ChoosePicture(int first, const VKShellSkinLook& look);
// The picture of the item at index of a list of count items.
int ListItemPicture(int index, int count);

}
