/*
 * Keeps one record per appended library or debug file. AddReference and Release only move a
 * record's count; unloading and the deletion of the temporary files happen in Clear, which the
 * destructor also calls. CopyDebugFiles and DeleteDebugCopies form a pair linked by mDebugCopy,
 * which names the copies to be removed.
 */
#include "Source/Storage/Manager/LibraryList.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Modules/Library.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

// Writes one line to the error output without the error box.
void PrintWithoutBox(const _char* format, const _char* first, const _char* second)
{
    // The previous setting is put back at the end, so the box stays off for this one line only.
    const _bool box = Trace::GetErrorBox();
    Trace::SetErrorBox(_false);
    if (second != _null)
        Trace::PrintError(format, first, second);
    else
        Trace::PrintError(format, first);
    Trace::SetErrorBox(box);
}

// 1 when no file of that name exists (a folder of that name does not count).
_bool NoFileNamed(StringPtr path)
{
    _dword size = 0;
    return FileSystem::IsFolder(path) || !FileSystem::GetFileSize(path, size);
}

}

LibraryList::LibraryList() : mRecords(), mLoadFromDisk(_true), mTempCopy(_true)
{
}

LibraryList::~LibraryList()
{
    Clear();
}

void LibraryList::Clear()
{
    for (_dword index = 0; index < mRecords.Number(); index++)
    {
        LibraryRecord& record = mRecords[index];
        // The library goes before its files, because Windows does not delete the file of a module
        // that is still loaded. Records that only track a debug file hold null here, which delete
        // ignores.
        delete record.mLibrary;
        record.mLibrary = _null;
        DeleteFiles(record);
    }
    mRecords.RemoveAll();
}

Library* LibraryList::AddReference(StringPtr name)
{
    for (_dword index = 0; index < mRecords.Number(); index++)
    {
        LibraryRecord& record = mRecords[index];
        // Records without a library are passed over even when their name matches, so a match is
        // never null.
        if (record.mLibrary != _null && record.mName.EqualsNoCase(name))
        {
            record.mCount++;
            return record.mLibrary;
        }
    }
    return _null;
}

void LibraryList::Append(const LibraryRecord& record)
{
    mRecords.Append(record);
}

// The pointer leads into mRecords, so use it before records are appended or removed. A null
// library matches nothing, although debug-file records hold null too.
LibraryRecord* LibraryList::Find(const Library* library) const
{
    for (_dword index = 0; index < mRecords.Number(); index++)
        if (library != _null && mRecords[index].mLibrary == library)
            return const_cast<LibraryRecord*>(&mRecords[index]);
    return _null;
}

void LibraryList::Release(const Library* library)
{
    LibraryRecord* record = Find(library);
    if (record != _null && record->mCount > 0)
        record->mCount--;
}

_dword LibraryList::GetCount(const Library* library) const
{
    const LibraryRecord* record = Find(library);
    return record != _null ? record->mCount : 0;
}

void LibraryList::CopyDebugFiles()
{
    const String folder = FileSystem::GetCurrentDir();
    for (_dword index = 0; index < mRecords.Number(); index++)
    {
        LibraryRecord& record = mRecords[index];
        if (record.mDebugFile.Length() == 0)
            continue;
        const String target = folder + L"\\" + StringFormatter::GetFileName(record.mDebugFile, _true, _false);
        // A file already there is neither overwritten nor recorded, so DeleteDebugCopies will not
        // remove a file that this list did not put there. This also makes a second walk skip the
        // copies of the first.
        if (!NoFileNamed(target))
            continue;
        record.mDebugCopy = target;
        FileSystem::Copy(record.mDebugFile, target);
        PrintWithoutBox(L"LoadAllLibraryDebugFile : Copy %s => %s\r\n", record.mDebugFile, target);
    }
}

void LibraryList::DeleteDebugCopies()
{
    for (_dword index = 0; index < mRecords.Number(); index++)
    {
        LibraryRecord& record = mRecords[index];
        if (record.mDebugCopy.Length() == 0)
            continue;
        PrintWithoutBox(L"FreeAllLibraryDebugFile : Delete %s\r\n", record.mDebugCopy, _null);
        FileSystem::Delete(record.mDebugCopy);
        // Forgetting the path keeps a second call from deleting a file that has since appeared
        // under that name.
        record.mDebugCopy = String();
    }
}

void LibraryList::DeleteFiles(const LibraryRecord& record)
{
    if (record.mTempCopy.Length() > 0)
        FileSystem::Delete(record.mTempCopy);
    if (record.mDebugFile.Length() > 0)
        FileSystem::Delete(record.mDebugFile);
}

}
