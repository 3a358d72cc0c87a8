// Tessik::BTBudgets: the download and upload budgets of a BT session in
// bytes per second (-1 unlimited, the default; 0 lets nothing through) and
// the absolute path of the configuration file they were read from, taken
// when the session is made: the working directory moves later (the game's
// archives are mounted from its folder). Under the network manager's lock.
#pragma once

#include "Source/Common/Text/String.h"

namespace Tessik
{

class BTBudgets
{
public:
    enum
    {
        _UNLIMITED = -1,
    };

    BTBudgets() : mConfigPath(), mNewFilePath(), mDownload(_UNLIMITED), mUpload(_UNLIMITED) {}

    // Reads both budgets from the configuration file where it is found;
    // without one, notes where a new file goes in the working directory.
    void ReadConfig();
    // The file read, empty when none.
    const String& GetConfigPath() const { return mConfigPath; }

    int GetDownload() const { return mDownload; }
    int GetUpload() const { return mUpload; }
    void SetDownload(int bytes) { mDownload = bytes; }
    void SetUpload(int bytes) { mUpload = bytes; }
    // 1 when the bytes received in the current second reach the download
    // budget, and when they still leave room.
    _bool IsDownloadSpent(_dword bytes) const { return mDownload != _UNLIMITED && bytes >= (_dword) mDownload; }
    _bool HasDownloadLeft(_dword bytes) const { return mDownload == _UNLIMITED || bytes <= (_dword) mDownload; }
    // An unlimited upload budget becomes bytes.
    void LimitUnlimitedUpload(int bytes);

    // The monitor's budgets: both set; the result is the file to save them
    // to, which becomes the new file that ReadConfig noted when none was read.
    const String& Apply(int download, int upload);

private:
    String mConfigPath;
    String mNewFilePath;
    int mDownload;
    int mUpload;
};

}
