// The remembered password as the settings file holds it: the password's UTF-16
// text protected for the current user by the system, in Base64.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace VKShellPassword
{

// The stored form of a password; "" when the password is empty or the system
// refuses to protect it (then nothing is stored rather than the clear text).
Tessik::String Protect(Tessik::StringPtr password);

// The password of a stored value into password. Returns 1 when the value was
// in the protected form, 0 when it is taken as the password as it stands.
_bool Reveal(Tessik::StringPtr stored, Tessik::String& password);

}
