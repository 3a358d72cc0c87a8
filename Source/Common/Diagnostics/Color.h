// Tessik::Color: a colour of four single-precision channels from 0 to 1.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct Color
{
    float r;
    float g;
    float b;
    float a;

    // 0xAARRGGBB, each channel times 255 and truncated.
    _dword ToARGB() const
    {
        return ((_dword) (a * 255.0f) << 24) | ((_dword) (r * 255.0f) << 16) | ((_dword) (g * 255.0f) << 8)
            | (_dword) (b * 255.0f);
    }
};

}
