// Tessik::File: one Win32 file handle, closed when the object ends. Every open,
// seek, read and write is counted in the I/O statistics (Tessik::IOCounter).
// One owner per object; no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class File
{
public:
    enum
    {
        // Bit of the share word of Open that asks for delete-on-close; the low
        // 28 bits are the Win32 share mode.
        _SHARE_DELETE_ON_CLOSE = 0x10000000,
    };

    File();
    ~File();

    // Opens name with the Win32 access, share word and disposition, closing a
    // file held before. CREATE_ALWAYS first creates the folders of the name;
    // write access first makes an existing file's attributes normal. 1 when a
    // handle was obtained.
    _bool Open(StringPtr name, _dword access, _dword share, _dword disposition);
    // Closes the handle when one is open.
    void Close();
    _bool IsOpen() const;

    // Reads n bytes into buffer. With count, stores the bytes read and succeeds
    // on a short read; without, a short read fails. n = 0 gives 1.
    _bool Read(void* buffer, _dword n, _dword* count = _null);
    // Writes n bytes; 1 when all were written. n = 0 gives 1.
    _bool Write(const void* buffer, _dword n);
    // Writes text converted to the system code page, without terminator.
    _bool WriteText(StringPtr text);
    // Moves to an absolute position; 1 on success.
    _bool Seek(_dword position);
    // Sets the end of the file at size and returns to the previous position.
    _bool SetSize(_dword size);
    // The size of the open file (files above 4 GiB fail).
    _bool GetSize(_dword& size) const;

private:
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void* mHandle;
};

}
