// Test support of the storage tests: a scratch folder with full paths, the
// storage lock the archives share, and waiting for a completion flag.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Lock.h"

#include "tests/Support/TestProcess.h"

#include <string>

namespace Tessik
{
class IDataArchive;
}

namespace StorageTest
{

class StorageFixtureBase
{
protected:
    std::wstring PathOf(const std::wstring& name) const
    {
        return std::wstring((const wchar_t*) mScratch.Path()) + L"\\" + name;
    }

    TestSupport::ScratchFolder mScratch;
    Tessik::CriticalSection mLock;
};

// The whole resource name of archive as text, "<absent>" when it cannot be
// opened.
std::string ReadResource(Tessik::IDataArchive& archive, const wchar_t* name);
// text with its ASCII letters lower-cased, as archives keep their names.
std::wstring Lowercase(std::wstring text);

// Waits until the worker has set flag (a generous bound against a hang, not a
// measurement); returns the flag's value.
_dword WaitForFlag(volatile _dword& flag);

}
