// Tessik::GameMainManifestInfo: one version of a product's game manifest as a
// file server announces it, which the file downloader hands through the
// resource downloader to its caller: the package (archive) names, version
// text, manifest file name, date text, checksum and size. A size of 0 means
// that no record is held. How a tracker carries it on the wire is the BT
// messages' business.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

struct GameMainManifestInfo
{
    enum
    {
        _HASH_SIZE = 16,
    };

    Array<String> mPackages;
    String mVersion;
    String mFile;
    String mDate;
    _byte mHash[_HASH_SIZE];
    _dword mSize;

    GameMainManifestInfo() : mPackages(20, 10), mHash(), mSize(0) {}
};

}
