// Tessik::DiskSpace: what the engine knows of a disk that is full. A writer
// whose write fails notes why, keyed by the completion flag it was given, just
// before it sets that flag to failed, so that the flag's owner can tell a full
// disk from another failure; a download that waits for space says so here,
// so that the window can tell the player.
//
// Thread-safety: every call may come from any thread.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class DiskSpace
{
public:
    // 1 for the system's errors of a disk without room (ERROR_DISK_FULL,
    // ERROR_HANDLE_DISK_FULL).
    static _bool IsSpaceError(_dword error);

    // The write behind flag failed with the system error error. The note
    // replaces an earlier one of the same flag; the oldest notes are dropped
    // when too many are kept. A null flag is ignored.
    static void NoteFailure(volatile _dword* flag, _dword error);
    // 1 when the last failure noted for flag was for want of space; the note
    // is dropped either way.
    static _bool TakeSpaceFailure(volatile _dword* flag);

    // A download begins or ends waiting for space.
    static void BeginWaiting();
    static void EndWaiting();
    // 1 while some download waits for space.
    static _bool IsWaiting();
};

}
