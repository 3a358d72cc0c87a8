#include "Source/Network/BT/Session/BTBudgets.h"

#include "Source/Network/BT/Monitor/BTConfig.h"

namespace Tessik
{

namespace
{

const _char* const _DEFAULT_CONFIG_PATH = L"QLBTConfig.cfg";

}

void BTBudgets::ReadConfig()
{
    BTConfig::Read(mConfigPath, mDownload, mUpload);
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
    if (mConfigPath.Length() == 0)
        mConfigPath = _DEFAULT_CONFIG_PATH;
    return mConfigPath;
}

}
