/*
 * Gives access to ranges of a pack by offset, from a mapping or through a buffered window of a
 * file. With a file, a later call to Bytes may refill or reallocate the window, so a returned
 * pointer holds just until then.
 */
#include "Source/Storage/Pack/PackSource.h"

#include "Source/Common/Files/File.h"

namespace Tessik
{

PackSource::PackSource(const _byte* mapped, _dword packStart, _qword packSize)
    : mMapped(mapped), mFile(_null), mPackStart(packStart), mPackSize(packSize), mWindowOffset(0), mWindowBytes(0)
{
}

PackSource::PackSource(File* file, _dword packStart, _qword packSize)
    : mMapped(_null), mFile(file), mPackStart(packStart), mPackSize(packSize), mWindowOffset(0), mWindowBytes(0)
{
}

const _byte* PackSource::Bytes(_qword offset, _dword n)
{
    if (offset + n > mPackSize)
        return _null;
    if (mMapped != _null)
        return mMapped + mPackStart + offset;
    if (offset < mWindowOffset || offset + n > mWindowOffset + mWindowBytes)
    {
        if (!ReadWindow(offset, n))
            return _null;
    }
    return mWindow.GetData() + (offset - mWindowOffset);
}

_bool PackSource::ReadWindow(_qword offset, _dword n)
{
    const _dword window = _WINDOW_SIZE;
    const _qword rest = mPackSize - offset;
    // Bytes has made sure that n does not exceed rest, so size covers n in each case.
    const _dword size = (_dword) (rest < window ? rest : (n > window ? n : window));
    if (mWindow.GetSize() < size)
        mWindow.Allocate(size > window ? size : window);
    // Dropped before the buffer is overwritten, so that a failed read leaves no range that looks
    // loaded.
    mWindowBytes = 0;
    _dword count = 0;
    if (!mFile->Seek((_dword) (mPackStart + offset)) || !mFile->Read(mWindow.GetData(), size, &count) || count < n)
        return _false;
    mWindowOffset = offset;
    mWindowBytes = count;
    return _true;
}

}
