// Tessik::DefaultFolderArchive: the folder archive of the current directory,
// which serves the resource manager's operations while no archive is
// mounted. It is opened when first needed; when the folder cannot be opened
// there is none and the next need tries again. Used under the storage lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class CriticalSection;
class FileArchive;

class DefaultFolderArchive
{
public:
    // The archive will share storageLock with the manager's other archives.
    explicit DefaultFolderArchive(CriticalSection& storageLock);
    // Close.
    ~DefaultFolderArchive();

    // The archive, opened now when there was none; null when the current
    // folder cannot be opened.
    FileArchive* Open();
    // Destroys the archive when there is one.
    void Close();

private:
    DefaultFolderArchive(const DefaultFolderArchive&) = delete;
    DefaultFolderArchive& operator=(const DefaultFolderArchive&) = delete;

    CriticalSection& mLock;
    FileArchive* mArchive;
};

}
