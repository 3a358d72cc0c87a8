// Tessik::FileArchive: a folder tree on disk as an archive; each resource is a
// file under the folder. Every name given to the archive's slots comes from
// outside and must pass Tessik::PathValidator (relative, inside the folder);
// only OpenTrustedResource takes absolute paths, for trusted callers. Slots 4
// to 9 run under the storage lock.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Archives/DataArchive.h"

namespace Tessik
{

class FileArchive : public DataArchive
{
public:
    explicit FileArchive(CriticalSection& storageLock);

    // Creates every missing folder of path (empty means "."), then opens it; 0
    // when the folders cannot be made.
    _bool CreateArchive(StringPtr path, StringPtr logicName);
    // Opens the existing folder path (empty means "."); 0 when path is no
    // folder. The full path is formed without touching the current directory.
    _bool OpenArchive(StringPtr path, StringPtr logicName);
    // The folder's absolute path, lower-cased, without a trailing "\".
    const _char* GetFullPath() const { return mFullPath; }
    // The path of the resource name under the folder ("/" made "\"); 0 (and a
    // log line) when name is not a safe relative name or the path would not
    // fit 1023 characters.
    _bool GetResourcePath(StringPtr name, String& path) const;
    // A stream on path for a trusted caller: an absolute path is used as it
    // is, any other is taken under the folder without the name check.
    IDataStream* OpenTrustedResource(StringPtr path);

    _dword GetType() override;
    // The number of files in the folder tree.
    _dword GetResourceNumber() override;
    IDataStream* OpenResource(const _char* name) override;
    // Creates or replaces the file (missing folders made); the checksum is not
    // kept. The flag becomes 1 on success, 2 on failure.
    _bool WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                        volatile _dword* flag) override;
    _bool DeleteResource(const _char* name) override;
    // The checksum is the file checksum over the name as given and the bytes.
    _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) override;
    // Reports every file by its path relative to the folder; the callback
    // stops the walk by returning 0.
    _dword EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress) override;

private:
    // Joins name to the full path into path; 0 when it would not fit.
    _bool JoinPath(StringPtr name, String& path) const;
    IDataStream* OpenStream(StringPtr path, StringPtr name);

    CriticalSection& mStorageLock;
    String mFullPath;
};

}
