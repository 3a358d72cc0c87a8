// Tessik::PEResArchive: the embedded resources of type TESSIKRES of a module
// (the program itself, a loaded library, or a module file read by name) as a
// read-only archive. A module named by file is mapped as a data file and image
// resource: its code never runs and the current folder is not touched. Slots
// 4, 5, 8 and 9 run under the storage lock.
#pragma once

#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Archives/DataArchive.h"

namespace Tessik
{

class PEResArchive : public DataArchive
{
public:
    explicit PEResArchive(CriticalSection& storageLock);
    // Gives back the module reference the archive holds.
    ~PEResArchive() override;

    // With module: it must be the handle of a loaded module; the archive takes
    // a reference of its own. Without: an empty name or ".exe" (any case) is
    // the program itself; any other name is the module file to map. 1 on
    // success.
    _bool OpenArchive(void* module, StringPtr name, StringPtr logicName);

    _dword GetType() override;
    // The number of TESSIKRES resources of the module.
    _dword GetResourceNumber() override;
    // A PE-resource stream, or null when the resource is missing or empty.
    IDataStream* OpenResource(const _char* name) override;
    // Read-only: 0.
    _bool WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                        volatile _dword* flag) override;
    // Read-only: 0.
    _bool DeleteResource(const _char* name) override;
    // 1 when the resource exists with a size, which goes to size; no checksum
    // is produced (checksum is left alone).
    _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) override;
    // Reports each resource name as the module stores it ("#n" for a numbered
    // one); a callback that returns 0 stops. The number visited.
    _dword EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress) override;

private:
    _bool TakeModuleReference(void* module);
    _bool MapModuleFile(StringPtr name);

    CriticalSection& mStorageLock;
    // Null for the program itself, else a module reference of the archive.
    void* mModule;
};

}
