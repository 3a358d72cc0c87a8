/*
 * Changes the process-wide current directory for an object's lifetime and sets the earlier one
 * again on destruction.
 */
#include "Source/Common/ScopedCurrentDir.h"
#include "Source/Common/FileSystem.h"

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
