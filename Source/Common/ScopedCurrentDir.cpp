#include "Common/ScopedCurrentDir.h"
#include "Common/FileSystem.h"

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
