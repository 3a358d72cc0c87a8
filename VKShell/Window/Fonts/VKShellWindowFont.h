// VKShellWindowFont: a font of the window drawn in a face that the executable
// embeds as a font resource (resource type 10): the face is added to the
// process, privately, and the font made at a size in points. Window thread.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

class VKShellWindowFont
{
public:
    VKShellWindowFont() : mResource(_null), mFont(_null) {}

    // Adds the face of font resource and makes the font (height -(points x
    // 96 / 72)); a missing resource is logged and the system's nearest face
    // used. 1 when the face was added.
    _bool Load(int resource, Tessik::StringPtr face, int points, int weight);
    // Deletes the font and removes the face; Load may run again.
    void Release();

    // The font; null before Load.
    HFONT Handle() const { return mFont; }

private:
    HANDLE mResource;
    HFONT mFont;
};
