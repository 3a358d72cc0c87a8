// Tessik::LibraryList: the libraries that the resource manager loaded by
// resource name, with their temporary files and reference counts, and the
// options of where the next one is loaded from. A library stays loaded until
// the list is destroyed. Not thread-safe: the resource
// manager's lock guards lookups and appends; the debug-file walks run without
// it from the assertion and crash handlers.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class Library;

struct LibraryRecord
{
    // Null in a record that only tracks a debug file.
    Library* mLibrary;
    // The resource name the library was loaded by.
    String mName;
    // Full paths of the written library copy and debug file (empty: none).
    String mTempCopy;
    String mDebugFile;
    // Where CopyDebugFiles copied the debug file (empty: not copied).
    String mDebugCopy;
    _dword mCount;

    LibraryRecord() : mLibrary(_null), mCount(0) {}
};

class LibraryList
{
public:
    LibraryList();
    // Clear.
    ~LibraryList();

    // Frees and destroys every library whatever its count, deletes the
    // recorded temporary copies and debug files, and forgets every record.
    void Clear();

    // The loaded library of that name (ignoring case) with its count raised,
    // or null.
    Library* AddReference(StringPtr name);
    void Append(const LibraryRecord& record);
    // Lowers the count of the library's record by one, not below 0; the
    // library stays loaded.
    void Release(const Library* library);
    // The count of the library's record; 0 when it has none.
    _dword GetCount(const Library* library) const;

    // Copies every recorded debug file into the current folder under its own
    // name, unless something of that name is there already.
    void CopyDebugFiles();
    // Deletes the copies that CopyDebugFiles made.
    void DeleteDebugCopies();

    // Deletes a record's temporary copy and debug file when recorded.
    static void DeleteFiles(const LibraryRecord& record);

    // A library is looked for as a loose file in the current folder first
    // (default 1), and loaded out of the archives through a checked
    // temporary copy rather than from memory where its caller allows it
    // (default 1).
    void SetLoadFromDisk(_bool fromDisk) { mLoadFromDisk = fromDisk; }
    _bool LoadsFromDisk() const { return mLoadFromDisk; }
    void SetTempCopy(_bool copy) { mTempCopy = copy; }
    _bool MakesTempCopies() const { return mTempCopy; }

private:
    LibraryList(const LibraryList&) = delete;
    LibraryList& operator=(const LibraryList&) = delete;

    LibraryRecord* Find(const Library* library) const;

    Array<LibraryRecord> mRecords;
    _bool mLoadFromDisk;
    _bool mTempCopy;
};

}
