/*
 * Reads and replaces variables of this process. The constructor saves the old text before it sets
 * the new one and the destructor puts it back, so objects for the same name must end in reverse
 * order.
 */
#include "tests/Support/ScopedVariable.h"

#include <windows.h>

namespace TestSupport
{

namespace
{

const DWORD _VALUE_CHARACTERS = 1024;

// The variable's text, false when it is missing (or too long for the tests).
bool ReadVariable(const wchar_t* name, std::wstring& value)
{
    wchar_t text[_VALUE_CHARACTERS];
    const DWORD length = ::GetEnvironmentVariableW(name, text, _VALUE_CHARACTERS);
    // When the buffer is too small the call returns the size it needs, so 1023 characters are the
    // longest text read here.
    if (length == 0 || length >= _VALUE_CHARACTERS)
        return false;
    value = text;
    return true;
}

}

ScopedVariable::ScopedVariable(const wchar_t* name, const wchar_t* value) : mName(name), mHadValue(false)
{
    mHadValue = ReadVariable(name, mOld);
    ::SetEnvironmentVariableW(name, value);
}

ScopedVariable::~ScopedVariable()
{
    ::SetEnvironmentVariableW(mName.c_str(), mHadValue ? mOld.c_str() : nullptr);
}

std::wstring Variable(const wchar_t* name, const wchar_t* missing)
{
    std::wstring value;
    return ReadVariable(name, value) ? value : std::wstring(missing);
}

}
