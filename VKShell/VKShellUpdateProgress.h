// The figures of the update's progress line: the time remaining from bytes and
// speed, its text, and the automatic download's share of the manifest in use.
#pragma once

#include "Common/String.h"
#include "Common/TessikTypes.h"

namespace VKShellUpdate
{

// "%.3d:%.2d:%.2d" (hours, minutes, seconds) when there are hours, else
// "%.2d:%.2d" when there are minutes, else "%.2d" seconds.
Tessik::String FormatRemainTime(_dword milliseconds);

// The remaining time of a download that nothing feeds: there is no estimate,
// and the window shows no time.
const _dword _NO_ESTIMATE = 0xFFFFFFFF;

// Milliseconds to fetch bytesLeft at speed KiB/s: 0 when nothing is left;
// _NO_ESTIMATE while nothing flows (a speed below 0.0001 KiB/s) or when the
// time does not fit into 32 bits.
_dword RemainingMilliseconds(double bytesLeft, float speed);

// The automatic download's progress over the manifest in use: total and
// missing bytes are counted when it starts, together with the downloader's
// byte count at that moment, so that bytes fetched before (the manifest, an
// earlier task) do not count. The files still missing are counted again as
// they arrive: a manifest's sizes need not be the bytes the download moves
// (unpacked sizes of packed files), so the bytes moved only fill in the file
// in flight and never stand for a file that is not there. One owner, the
// shell thread.
class AutoDownloadProgress
{
public:
    AutoDownloadProgress();

    // Counts from now: total and missing bytes of the manifest in use and the
    // downloader's total downloaded bytes.
    void Start(_dword total, _dword missing, _dword downloadedNow);
    _bool IsStarted() const { return mStarted; }
    // The listed bytes of the files still missing now; a smaller figure than
    // before restarts the count of bytes moved from downloadedNow.
    void Recount(_dword missingNow, _dword downloadedNow);
    // Bytes still missing, given the downloader's total now; never more than
    // the missing bytes counted last, never below 0.
    _dword BytesLeft(_dword downloadedNow) const;
    // Share of the manifest present, 0.0 to 1.0 (1.0 for an empty manifest).
    float Fraction(_dword downloadedNow) const;

private:
    _dword Fetched(_dword downloadedNow) const;

    _bool mStarted;
    _dword mTotal;
    _dword mMissing;
    _dword mBaseline;
};

}
