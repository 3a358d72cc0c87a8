/*
 * Maps a file read-only in three steps, file handle, mapping object and view, each resting on the
 * one before. Open first drops an earlier mapping, and a failed step goes through Close, so the
 * object is either fully mapped or back in its empty state.
 */
#include "Source/Storage/Archives/FileMapping.h"

#include "Source/Common/Files/IOCounter.h"
#include "Source/Common/Memory/AutoHandle.h"

#include <windows.h>

namespace Tessik
{

FileMapping::FileMapping() : mFile(INVALID_HANDLE_VALUE), mMapping(_null), mView(_null), mSize(0)
{
}

FileMapping::~FileMapping()
{
    Close();
}

_bool FileMapping::Open(StringPtr path, _dword limit)
{
    Close();
    IOCounter::CountOpen();
    mFile = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, _null, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, _null);
    LARGE_INTEGER size;
    // CreateFileMappingW refuses an empty file, and HighPart must be 0 because only LowPart is
    // kept as the size.
    if (!AutoHandle::IsValid(mFile) || !::GetFileSizeEx(mFile, &size) || size.HighPart != 0 ||
        size.LowPart == 0 || size.LowPart > limit)
    {
        Close();
        return _false;
    }
    mMapping = ::CreateFileMappingW(mFile, _null, PAGE_READONLY, 0, 0, _null);
    mView = mMapping != _null ? (const _byte*) ::MapViewOfFile(mMapping, FILE_MAP_READ, 0, 0, 0) : _null;
    if (mView == _null)
    {
        Close();
        return _false;
    }
    mSize = size.LowPart;
    return _true;
}

void FileMapping::Close()
{
    // Each member is tested alone, since Open comes here with only some of them made.
    if (mView != _null)
        ::UnmapViewOfFile(mView);
    if (mMapping != _null)
        ::CloseHandle(mMapping);
    if (AutoHandle::IsValid(mFile))
        ::CloseHandle(mFile);
    mFile = INVALID_HANDLE_VALUE;
    mMapping = _null;
    mView = _null;
    mSize = 0;
}

}
