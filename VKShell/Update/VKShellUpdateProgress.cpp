/*
 * Computes the figures and the text of the progress line from values passed in, without touching
 * the window or the downloader. The text is chosen by tests in order: disk space, nothing left,
 * then whether a time can be estimated. The automatic download's share rests on a missing count
 * and a baseline that change together, so Start has to come before its figures mean anything.
 */
#include "VKShell/Update/VKShellUpdateProgress.h"

#include "Source/Common/Text/StringFormatter.h"

namespace VKShellUpdate
{

namespace
{

const _dword _HOUR = 3600000;
const _dword _MINUTE = 60000;
const _dword _SECOND = 1000;
// The line shows the speed with one decimal: below this it reads 0.0, and a
// time computed from it would contradict it.
const float _LOWEST_SPEED = 0.05f;

// A time that runs shows at least its second: 400 ms left read "00".
_dword RoundedUpToSecond(_dword milliseconds)
{
    const _dword part = milliseconds % _SECOND;
    // Whole seconds stay as they are. Close to the top of the range, rounding up could wrap or
    // land on _NO_ESTIMATE, so the value is returned unrounded.
    if (part == 0 || milliseconds > _NO_ESTIMATE - _SECOND)
        return milliseconds;
    return milliseconds - part + _SECOND;
}

}

Tessik::String FormatRemainTime(_dword milliseconds)
{
    // 3725000 ms gives 1 hour, 2 minutes and 5 seconds, shown as "001:02:05".
    const _dword hours = milliseconds / _HOUR;
    const _dword minutes = (milliseconds - hours * _HOUR) / _MINUTE;
    const _dword seconds = (milliseconds - minutes * _MINUTE - hours * _HOUR) / _SECOND;
    if (hours != 0)
        return Tessik::StringFormatter::FormatString3(L"%.3d:%.2d:%.2d", hours, minutes, seconds);
    if (minutes != 0)
        return Tessik::StringFormatter::FormatString(L"%.2d:%.2d", minutes, seconds);
    return Tessik::StringFormatter::FormatString1(L"%.2d", seconds);
}

// The speed is in KiB per second already: bytes / 1024 / speed seconds.
_dword RemainingMilliseconds(double bytesLeft, float speed)
{
    if (bytesLeft <= 0.0)
        return 0;
    if (speed < _LOWEST_SPEED)
        return _NO_ESTIMATE;
    // 1048576 bytes at 100 KiB/s give 10240 ms, which the line shows as "11". The range is tested
    // while the value is still a double, because converting one that does not fit is undefined.
    const double milliseconds = bytesLeft / 1024.0 / speed * 1000.0;
    return milliseconds >= (double) _NO_ESTIMATE ? _NO_ESTIMATE : (_dword) milliseconds;
}

Tessik::String ProgressLineText(const ProgressLineState& state, const ProgressLineTexts& texts)
{
    Tessik::String line;
    if (state.mWaitsForSpace)
    {
        line.Format(L"<font color=0000FF>%s</font>", texts.mDiskFull.Text());
        return line;
    }
    if (state.mBytesLeft <= 0.0)
        return line;
    const _dword remaining = RemainingMilliseconds(state.mBytesLeft, state.mSpeed);
    if (remaining == _NO_ESTIMATE && !state.mSources)
        line.Format(L"%s ...", texts.mWaitServer.Text());
    else if (remaining == _NO_ESTIMATE)
        line.Format(L"%s <font color=0000FF>%3.1f</font> KB/s", texts.mLabel.Text(), (double) state.mSpeed);
    else
        line.Format(L"%s <font color=0000FF>%3.1f</font> KB/s %s <font color=0000FF>%s</font>", texts.mLabel.Text(),
                    (double) state.mSpeed, texts.mRemainTime.Text(),
                    FormatRemainTime(RoundedUpToSecond(remaining)).Text());
    return line;
}

AutoDownloadProgress::AutoDownloadProgress() : mStarted(_false), mTotal(0), mMissing(0), mBaseline(0)
{
}

void AutoDownloadProgress::Start(_dword total, _dword missing, _dword downloadedNow)
{
    mStarted = _true;
    mTotal = total;
    // Capped at the total, so that the unsigned subtraction in Fraction cannot wrap.
    mMissing = missing < total ? missing : total;
    mBaseline = downloadedNow;
}

void AutoDownloadProgress::Recount(_dword missingNow, _dword downloadedNow)
{
    // An unchanged count keeps the old baseline; moving it on every pass would drop the bytes
    // already fetched of the file in flight.
    if (missingNow >= mMissing)
        return;
    mMissing = missingNow;
    mBaseline = downloadedNow;
}

_dword AutoDownloadProgress::Fetched(_dword downloadedNow) const
{
    // Tested before subtracting, since a count below the baseline would wrap. With 600 missing and
    // a baseline of 5000, a count of 5200 gives 200 fetched and 400 left.
    const _dword fetched = downloadedNow > mBaseline ? downloadedNow - mBaseline : 0;
    return fetched < mMissing ? fetched : mMissing;
}

_dword AutoDownloadProgress::BytesLeft(_dword downloadedNow) const
{
    return mMissing - Fetched(downloadedNow);
}

float AutoDownloadProgress::Fraction(_dword downloadedNow) const
{
    if (mTotal == 0)
        return 1.0f;
    return (float) ((double) (mTotal - BytesLeft(downloadedNow)) / (double) mTotal);
}

}
