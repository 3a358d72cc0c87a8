/*
 * Lists the entries that match a pattern, copying each Win32 find record into a FileInfo.
 * FindFirst opens the search and FindNext continues it; after a failed FindFirst or a Close,
 * FindNext gives _false.
 */
#include "Source/Common/Files/FileFinder.h"

#include <windows.h>

namespace Tessik
{

namespace
{

void Describe(const WIN32_FIND_DATAW& data, FileInfo& info)
{
    info.mName = data.cFileName;
    // The high part is dropped: a file of 4 GiB plus 5 bytes shows as 5.
    info.mSize = data.nFileSizeLow;
    info.mAttributes = data.dwFileAttributes;
}

}

_bool FileInfo::IsFolder() const
{
    return (mAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

_bool FileInfo::IsLink() const
{
    return (mAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

_bool FileInfo::IsDotEntry() const
{
    // Windows lists these two among a folder's entries; a walk that entered them would loop or
    // climb to the parent.
    return mName == L"." || mName == L"..";
}

FileFinder::FileFinder() : mHandle(INVALID_HANDLE_VALUE)
{
}

FileFinder::~FileFinder()
{
    Close();
}

_bool FileFinder::FindFirst(StringPtr pattern, FileInfo& info)
{
    Close();
    WIN32_FIND_DATAW data;
    mHandle = ::FindFirstFileW(pattern, &data);
    if (mHandle == INVALID_HANDLE_VALUE)
        return _false;
    Describe(data, info);
    return _true;
}

_bool FileFinder::FindNext(FileInfo& info)
{
    WIN32_FIND_DATAW data;
    // Reaching the end does not release the handle; Close, the next FindFirst or the destructor
    // does.
    if (mHandle == INVALID_HANDLE_VALUE || !::FindNextFileW(mHandle, &data))
        return _false;
    Describe(data, info);
    return _true;
}

void FileFinder::Close()
{
    if (mHandle == INVALID_HANDLE_VALUE)
        return;
    ::FindClose(mHandle);
    mHandle = INVALID_HANDLE_VALUE;
}

}
