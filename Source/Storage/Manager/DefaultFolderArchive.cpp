/*
 * Opens the current folder as an archive on first need and hands out the same object until Close
 * destroys it.
 */
#include "Source/Storage/Manager/DefaultFolderArchive.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Storage/Archives/FileArchive.h"

namespace Tessik
{

DefaultFolderArchive::DefaultFolderArchive(CriticalSection& storageLock) : mLock(storageLock), mArchive(_null)
{
}

DefaultFolderArchive::~DefaultFolderArchive()
{
    Close();
}

FileArchive* DefaultFolderArchive::Open()
{
    if (mArchive != _null)
        return mArchive;
    mArchive = new FileArchive(mLock);
    TESSIK_ASSERT( mArchive->OpenArchive( FileSystem::GetCurrentDir( ), L"." ) );
    // An empty full path marks a failed opening; Close then resets mArchive, so null is returned
    // and the next call tries again.
    if (StringQuery::Length(mArchive->GetFullPath()) == 0)
        Close();
    return mArchive;
}

void DefaultFolderArchive::Close()
{
    if (mArchive != _null)
        mArchive->Destroy(1);
    mArchive = _null;
}

}
