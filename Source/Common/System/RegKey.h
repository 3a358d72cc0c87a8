// Tessik::RegKey: holder of one open key of the system registry, closed when
// the holder ends. One owner per holder.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class RegKey
{
public:
    RegKey() : mKey(_null) {}
    ~RegKey() { Close(); }

    // Opens path under root (an HKEY) for reading, closing a key held before;
    // 1 on success.
    _bool Open(void* root, StringPtr path);
    // Reads the string value name of at most maxBytes bytes into text; 0 when
    // the value is missing, of another type or larger.
    _bool ReadString(StringPtr name, String& text, _dword maxBytes) const;
    // Closes the key when one is open.
    void Close();

private:
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    void* mKey;
};

}
