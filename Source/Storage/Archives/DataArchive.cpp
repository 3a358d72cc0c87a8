/*
 * Holds an archive's two names, both set through SetNames, and gives the archive kinds their
 * destruction and progress rules.
 */
#include "Source/Storage/Archives/DataArchive.h"

#include "Source/Storage/Names/ArchiveNames.h"

namespace Tessik
{

DataArchive::DataArchive()
{
}

DataArchive::~DataArchive()
{
}

void DataArchive::Destroy(_dword flags)
{
    // Bit 0 also frees the memory; without it only the destructor runs and the storage stays with
    // the caller.
    if ((flags & 1) != 0)
        delete this;
    else
        this->~DataArchive();
}

const _char* DataArchive::GetArchiveName()
{
    return mArchiveName;
}

const _char* DataArchive::GetLogicName()
{
    return mLogicName;
}

void DataArchive::SetNames(StringPtr archiveName, StringPtr logicName)
{
    mArchiveName = ArchiveNames::Lowercase(archiveName);
    mLogicName = ArchiveNames::LogicName(logicName);
}

void DataArchive::SetProgress(float* progress, _dword index, _dword number)
{
    // A number of 0 leaves the progress unchanged and avoids the division; index 3 of 4 gives
    // 0.75.
    if (number > 0)
        SetProgressValue(progress, (float) index / (float) number);
}

void DataArchive::SetProgressValue(float* progress, float value)
{
    if (progress != _null)
        *progress = value;
}

}
