// VKShellBrowserAddress: the address of the news page of a language, made
// from the news address format (a setting, so outside text). Any thread.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace VKShellBrowserAddress
{

enum : _dword
{
    // The longest address that is navigated, in characters.
    _MAX_LENGTH = 2048,
};

// The format with its first "%s" replaced by the language code as it stands;
// every other "%" stays text, and a format without "%s" is the address
// itself. 0, with a trace line, when the address would be longer than
// _MAX_LENGTH or is no http or https address.
_bool Make(Tessik::StringPtr format, Tessik::StringPtr languageCode, Tessik::String& address);

}
