// Tessik::FileSystem: whole-file load and save, copy, move, delete, folders,
// tree walks, the file checksum, a writability probe, embedded resources and a
// plain HTTP download. Free functions on the calling thread with no lock: the
// callers that share files lock on their own. Every open, read and write is
// counted in the I/O statistics (Tessik::IOCounter). Paths given here are
// trusted; names from outside pass Tessik::PathValidator first.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ByteBuffer;
class MD5Code;

class FileSystem
{
public:
    // Called for each entry of a walk with its relative path, the running count
    // (from 1) and the caller's two values; 0 stops the walk.
    typedef _bool (*EnumerateCallback)(const _char* name, _dword number, void* user1, void* user2);

    // Reads the whole existing file into buffer; 1 on success.
    static _bool Open(StringPtr name, ByteBuffer& buffer);
    // Creates or replaces name (folders made) with size bytes of data; with null
    // data only sets the file's size. 1 on success.
    static _bool Save(_dword size, const void* data, StringPtr name);
    // 1 and the size when the file exists.
    static _bool GetFileSize(StringPtr name, _dword& size);
    // Makes the file's attributes normal, then deletes it; 1 on success.
    static _bool Delete(StringPtr name);
    // Marks the file normal and hidden; 1 on success.
    static _bool SetHidden(StringPtr name);
    // Removes folder when it is empty; 1 when it was removed.
    static _bool DeleteEmptyDir(StringPtr folder);
    // Copies an existing source over target (its folders made); 1 on success.
    static _bool Copy(StringPtr source, StringPtr target);
    // Moves an existing source to target (its folders made, an old target
    // replaced); 1 on success.
    static _bool Move(StringPtr source, StringPtr target);

    // The current directory of the process.
    static String GetCurrentDir();
    // The absolute form of path (relative to the current directory), without
    // changing the current directory; empty when it cannot be formed.
    static String GetFullPath(StringPtr path);
    // 1 when path names an existing folder.
    static _bool IsFolder(StringPtr path);
    // Creates folder when missing, then makes it current; 1 on success.
    static _bool SetCurrentDir(StringPtr folder);
    // Creates the folder path with every missing folder before it. An existing
    // folder or a drive ("C:") gives 1, an empty path 0.
    static _bool CreateDir(StringPtr path);
    // Deletes folder with everything in it. Links inside it (junctions and
    // symbolic links) are removed as entries, never followed. 1 when the folder
    // itself was removed.
    static _bool DeleteDir(StringPtr folder);

    // Reports the files matching pattern (a folder and a file pattern) as
    // relative paths under relative; counter counts them. 1 when the walk ran to
    // its end or nothing matched, 0 when the callback stopped it.
    static _bool EnumerateDir(StringPtr pattern, StringPtr relative, _dword* counter, EnumerateCallback callback,
                              void* user1, void* user2);
    // With files: the files matching path (folder and pattern) and, with recurse,
    // those of every sub-folder; without: the folders matching path. Links are
    // not followed. 0 when the callback stopped the walk.
    static _bool EnumerateTree(StringPtr path, StringPtr relative, _dword* counter, EnumerateCallback callback,
                               void* user1, void* user2, _bool files, _bool recurse);
    // Every file under path (a folder, a file or a pattern), reported by its
    // path relative to the folder; the number of files reported.
    static _dword EnumerateFiles(StringPtr path, EnumerateCallback callback, void* user1, void* user2);

    // The file checksum of name: the MD5 of its lower-cased name as UTF-16 with
    // the terminator, followed by its bytes. 0 when the file cannot be read.
    static _bool GetFileChecksum(StringPtr name, MD5Code& md5);
    // The same over the bytes of file, taken under another name (a resource's
    // logic name).
    static _bool GetNamedFileChecksum(StringPtr file, StringPtr name, MD5Code& md5);

    // 1 when a file written into folder (created for the probe when missing,
    // and removed again) reads back unchanged.
    static _bool IsWritable(StringPtr folder);
    // Saves the executable's embedded resource of type TESSIKRES called
    // resource into file; 0 when it is missing or empty.
    static _bool ExtractResource(StringPtr resource, StringPtr file);
    // 1 when file holds exactly the bytes of the executable's embedded
    // resource of type TESSIKRES called resource (which must not be empty).
    static _bool IsResourceFile(StringPtr resource, StringPtr file);
    // Creates a new empty file of a unique name in the user's temporary
    // folder and gives its path; 0 when none can be made.
    static _bool CreateTempFile(String& path);
    // Fetches url ("http://host[:port]/object", lower-cased before use) into
    // file with an HTTP GET and unpacks a compressed container in place. 1 when
    // the answer was 2xx and the whole body was stored; otherwise 0 and no file
    // is left behind. Connecting and each wait for the answer's data give up
    // after _DOWNLOAD_TIMEOUT ms (DownloadFileWithin: after timeout ms).
    enum
    {
        _DOWNLOAD_TIMEOUT = 10000,
    };
    static _bool DownloadFile(StringPtr url, StringPtr file);
    static _bool DownloadFileWithin(StringPtr url, StringPtr file, _dword timeout);
};

}
