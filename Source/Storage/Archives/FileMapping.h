// Tessik::FileMapping: a whole file mapped read-only into memory for the
// length of the object. It opens a handle of its own (read access, read and
// write sharing), so the file may stay open elsewhere. One owner; no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class FileMapping
{
public:
    FileMapping();
    // Unmaps the view and closes the handles.
    ~FileMapping();

    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Maps the whole file path when its size is not above limit bytes; 0 when
    // it is larger, empty, above 4 GiB or the system refuses (a large file may
    // not find room in a 32-bit address space).
    _bool Open(StringPtr path, _dword limit);
    void Close();

    const _byte* GetData() const { return mView; }
    _dword GetSize() const { return mSize; }

private:
    void* mFile;
    void* mMapping;
    const _byte* mView;
    _dword mSize;
};

}
