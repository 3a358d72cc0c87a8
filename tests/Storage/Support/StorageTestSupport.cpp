/*
 * Reads archive resources into plain strings, folds names to lower case and polls a worker's flag
 * with a time limit.
 */
#include "tests/Storage/Support/StorageTestSupport.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "tests/Support/GenerousWait.h"

#include <windows.h>

namespace StorageTest
{

std::string ReadResource(Tessik::IDataArchive& archive, const wchar_t* name)
{
    Tessik::IDataStream* stream = archive.OpenResource(name);
    if (stream == nullptr)
        return "<absent>";
    Tessik::ByteBuffer bytes;
    stream->ReadAll(bytes, 0);
    stream->Destroy(1);
    return std::string((const char*) bytes.GetData(), bytes.GetSize());
}

std::wstring Lowercase(std::wstring text)
{
    for (wchar_t& each : text)
    {
        // Letters outside A to Z stay unchanged, whatever the locale.
        if (each >= L'A' && each <= L'Z')
            each = (wchar_t) (each - L'A' + L'a');
    }
    return text;
}

_dword WaitForFlag(volatile _dword& flag)
{
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (flag == 0 && ::GetTickCount() - start < TestSupport::_GENEROUS_WAIT)
        ::Sleep(1);
    return flag;
}

}
