// Tessik::IDataArchive: one mounted store of resources (a folder tree, a pack
// file, a pack image in memory, a module's resources). The resource manager
// reaches every kind through it; modules of the other compiler call it by
// slot: no virtual destructor (slot 0 destroys), one name per slot, plain
// 32-bit arguments.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/FileSystem.h"

namespace Tessik
{

class IDataStream;
class MD5Code;

class IDataArchive
{
public:
    // The archive kinds; the same numbers are the stream kinds.
    enum
    {
        _TYPE_FILE  = 0,
        _TYPE_PACK  = 1,
        _TYPE_HASH  = 2,
        _TYPE_PERES = 3,
        _TYPE_MEM   = 4,
    };

    // Called per resource with its name, its 1-based index and the two values.
    typedef FileSystem::EnumerateCallback EnumerateCallback;

    // Slot 0: the other compiler's deleting destructor. Flags with bit 0 set
    // destroy the archive and free its memory; without it only destroy.
    virtual void Destroy(_dword flags) = 0;
    // The path or module name the archive was opened with, lower-cased.
    virtual const _char* GetArchiveName() = 0;
    // The mount prefix; the empty text for a root archive.
    virtual const _char* GetLogicName() = 0;
    virtual _dword GetType() = 0;
    virtual _dword GetResourceNumber() = 0;
    // A new stream on the resource, or null when it is absent.
    virtual IDataStream* OpenResource(const _char* name) = 0;
    // Stores size bytes under name (checksum and flag may be null); 1 when
    // written or queued. The flag ends as 1 when the data is on disk, 2 when a
    // queued write failed.
    virtual _bool WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                                volatile _dword* flag) = 0;
    // 1 when the resource was deleted.
    virtual _bool DeleteResource(const _char* name) = 0;
    // 1 when present; size and checksum (either may be null) get what the
    // archive knows.
    virtual _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) = 0;
    // Calls callback per resource; progress (may be null) goes from 0 to 1.0.
    // The number of resources reported.
    virtual _dword EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress) = 0;
};

}
