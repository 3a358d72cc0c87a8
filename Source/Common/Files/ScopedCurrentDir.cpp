/*
 * Saves the current directory in the initializer, before the constructor body changes it; the
 * destructor restores it.
 */
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Files/FileSystem.h"

namespace Tessik
{

ScopedCurrentDir::ScopedCurrentDir(StringPtr folder) : mPrevious(FileSystem::GetCurrentDir())
{
    FileSystem::SetCurrentDir(folder);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    FileSystem::SetCurrentDir(mPrevious);
}

}
