/*
 * Sends one open, write, delete or search to storage and answers whether an archive carried it
 * out. Dispatch picks between the default archive and the mounted list, and DispatchOnSearchPaths
 * resolves a name against the search paths and passes the results through Dispatch. The Operation
 * object carries the inputs in and the results back out. No lock is taken here: the callers hold
 * mLock first.
 */
#include "Source/Storage/Archives/FileArchive.h"
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

_bool ResourceManager::Run(IDataArchive* archive, Operation& operation, const _char* name)
{
    switch (operation.mKind)
    {
    case Operation::_OPEN:
        operation.mStream = archive->OpenResource(name);
        return operation.mStream != _null;
    case Operation::_WRITE:
        return archive->WriteResource(name, operation.mData, operation.mSize, operation.mChecksum, _null) == 1;
    case Operation::_DELETE:
        return archive->DeleteResource(name) == 1;
    default:
        return archive->SearchResource(name, operation.mSizeOut, operation.mChecksumOut) == 1;
    }
}

_bool ResourceManager::Dispatch(Operation& operation, const _char* path)
{
    mCounter.CountDispatch();
    // A refused (empty) name reaches no archive.
    if (path[0] == 0)
        return _false;
    if (mArchives.Number() == 0)
    {
        FileArchive* folder = mDefaultArchive.Open();
        return folder != _null && Run(folder, operation, path);
    }
    return DispatchOnArchives(operation, path);
}

_bool ResourceManager::DispatchOnArchives(Operation& operation, const _char* path)
{
    const String first = ResourceName::FirstComponent(path);
    const _bool rootPath = first == L"." || path[0] == L'\\';
    // Mount appends, so walking from the end asks the newest mount first.
    for (_dword index = mArchives.Number(); index-- > 0;)
    {
        IDataArchive* archive = mArchives[index];
        const StringPtr logic(archive->GetLogicName());
        const _dword length = logic.Length();
        // The mount name and its separator are cut off before the archive sees the path: under
        // "data", "data\a.txt" is asked for as "a.txt" (4 + 1 characters skipped). An archive
        // without a logic name gets the whole path, and in this pass only a rooted one.
        const _bool taken = length > 0
                                ? ResourceName::IsMountPrefix(logic, path) && Run(archive, operation, path + length + 1)
                                : rootPath && Run(archive, operation, path);
        if (taken)
            return _true;
    }
    if (!mSearchRootArchives)
        return _false;
    // Archives without a logic name now get paths that are not rooted too, so a matching mount
    // prefix wins over them.
    for (_dword index = mArchives.Number(); index-- > 0;)
    {
        IDataArchive* archive = mArchives[index];
        if (StringQuery::Length(archive->GetLogicName()) == 0 && Run(archive, operation, path))
            return _true;
    }
    return _false;
}

_bool ResourceManager::DispatchOnSearchPaths(Operation& operation, const _char* name, String* found)
{
    for (_dword index = mSearchPaths.Number(); index-- > 0;)
    {
        const _char* path = ResolvePathName(mSearchPaths.Get(index), name);
        if (!Dispatch(operation, path))
            continue;
        // Copied at once, since the next resolution may overwrite the resolved path.
        if (found != _null)
            *found = path;
        return _true;
    }
    return _false;
}

}
