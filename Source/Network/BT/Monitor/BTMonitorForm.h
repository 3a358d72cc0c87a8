// The arithmetic of the peer-to-peer monitor window's form: where its eight
// controls go for a client size, and how its two speed fields (KiB/s) turn
// into budgets (bytes per second, -1 unlimited) and back.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

namespace BTMonitorForm
{

enum
{
    _ID_TASKS = 1,
    _ID_PEERS = 2,
    _ID_STATUS = 3,
    _ID_DOWNLOAD_LABEL = 4,
    _ID_UPLOAD_LABEL = 5,
    _ID_DOWNLOAD_FIELD = 6,
    _ID_UPLOAD_FIELD = 7,
    _ID_APPLY = 8,
    _CONTROL_NUMBER = 8,
    _ROW_HEIGHT = 15,
    _MIN_DOWNLOAD = 51200,
    _UNLIMITED_DOWNLOAD_FROM = 0x200000,
    _UNLIMITED_UPLOAD_FROM = 0x100000,
    _DOWNLOAD_FIELD_LIMIT = 5000,
    _UPLOAD_FIELD_LIMIT = 2000,
};

struct Placement
{
    int mX;
    int mY;
    int mWidth;
    int mHeight;
};

// The placement of control id (1 to 8) in a client area width x height.
Placement Place(_dword id, int width, int height);
// The decimal number at the start of a field's text, saturated at 2^32 - 1.
_dword ParseField(StringPtr text);
// The download budget of a field of kib KiB/s: at least 51200, and -1 from
// 0x200000 bytes per second on.
int DownloadBudget(_dword kib);
// The upload budget of a field of kib KiB/s: -1 from 0x100000 on.
int UploadBudget(_dword kib);
// What the fields show of the budgets: budget / 1024 (unsigned), at most
// 5000 (download) and 2000 (upload).
_dword DownloadField(int budget);
_dword UploadField(int budget);

}

}
