// Test support: process environment variables set for one test and restored
// afterwards, and their raw text.
#pragma once

#include <string>

namespace TestSupport
{

// Sets a variable (null: removes it) for the object's lifetime and then
// restores its old value (or its absence).
class ScopedVariable
{
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value);
    ~ScopedVariable();

    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring mName;
    bool mHadValue;
    std::wstring mOld;
};

// The raw text of a variable, or missing when it is not set.
std::wstring Variable(const wchar_t* name, const wchar_t* missing = L"unset");

}
