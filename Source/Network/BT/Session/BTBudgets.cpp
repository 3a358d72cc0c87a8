/*
 * Loads the speed budgets, caps an unlimited upload, and takes the monitor's new values, settling
 * which file they are saved to.
 */
#include "Source/Network/BT/Session/BTBudgets.h"

#include "Source/Network/BT/Monitor/BTConfig.h"

namespace Tessik
{

void BTBudgets::ReadConfig()
{
    BTConfig::Read(mConfigPath, mDownload, mUpload);
    if (mConfigPath.Length() == 0)
        mNewFilePath = BTConfig::NewFilePath();
}

void BTBudgets::LimitUnlimitedUpload(int bytes)
{
    if (mUpload == _UNLIMITED)
        mUpload = bytes;
}

const String& BTBudgets::Apply(int download, int upload)
{
    mDownload = download;
    mUpload = upload;
    // Happens once at most when a new path was noted; afterwards mConfigPath is set and stays.
    if (mConfigPath.Length() == 0)
        mConfigPath = mNewFilePath;
    return mConfigPath;
}

}
