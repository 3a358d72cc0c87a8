// Test support: engine strings as standard wide strings, for comparisons and
// failure messages.
#pragma once

#include "Source/Common/Text/String.h"

#include <string>

namespace TestSupport
{

inline std::wstring Text(const Tessik::String& text)
{
    return std::wstring((const wchar_t*) text);
}

}
