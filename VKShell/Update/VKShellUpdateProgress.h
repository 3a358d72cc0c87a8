// The figures of the update's progress line: the time remaining from bytes and
// speed, its text, and the automatic download's share of the manifest in use.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace VKShellUpdate
{

// "%.3d:%.2d:%.2d" (hours, minutes, seconds) when there are hours, else
// "%.2d:%.2d" when there are minutes, else "%.2d" seconds.
Tessik::String FormatRemainTime(_dword milliseconds);

// The remaining time of a download that nothing feeds: there is no estimate,
// and the window shows no time.
const _dword _NO_ESTIMATE = 0xFFFFFFFF;

// Milliseconds to fetch bytesLeft at speed KiB/s: 0 when nothing is left;
// _NO_ESTIMATE while nothing flows (a speed that the line shows as 0.0, below
// 0.05 KiB/s) or when the time does not fit into 32 bits.
_dword RemainingMilliseconds(double bytesLeft, float speed);

// What one pass of the update loop knows of the download it follows.
struct ProgressLineState
{
    float mSpeed;          // KiB/s over the last seconds
    double mBytesLeft;     // bytes it has still to bring
    _bool mSources;        // 1 while some peer link is up
    _bool mWaitsForSpace;  // 1 while a store waits for disk space
};

// The line's texts in the window's language.
struct ProgressLineTexts
{
    Tessik::StringPtr mLabel;       // the download's kind
    Tessik::StringPtr mRemainTime;  // the word before the time
    Tessik::StringPtr mWaitServer;  // no source answers
    Tessik::StringPtr mDiskFull;    // the download waits for room
};

// The progress line: the disk-space text while a store waits for room; an
// empty line when the download has nothing left to bring (it is done, or
// there is nothing to fetch); the waiting text while nothing flows and no
// source is up; else the label and the speed, followed by the remaining time
// only when the speed gives one, rounded up to whole seconds so that a
// download with bytes left never reads "00".
Tessik::String ProgressLineText(const ProgressLineState& state, const ProgressLineTexts& texts);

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
