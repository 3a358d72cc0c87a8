// Tessik::FileFinder: one Win32 find handle over the entries that match a
// pattern, closed when the object ends. One owner per object.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

// One directory entry.
struct FileInfo
{
    String mName;
    // The low 32 bits of the size.
    _dword mSize;
    // The Win32 attributes.
    _dword mAttributes;

    _bool IsFolder() const;
    // A junction or symbolic link: walks do not follow it.
    _bool IsLink() const;
    // "." or "..".
    _bool IsDotEntry() const;
};

class FileFinder
{
public:
    FileFinder();
    ~FileFinder();

    // Starts a search (closing one held before) and fills info with the first
    // match; 0 when nothing matches.
    _bool FindFirst(StringPtr pattern, FileInfo& info);
    // The next match; 0 at the end.
    _bool FindNext(FileInfo& info);
    // Ends the search; the handle becomes invalid.
    void Close();

private:
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    void* mHandle;
};

}
