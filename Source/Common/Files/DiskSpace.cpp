/*
 * Remembers for a limited number of failed writes whether the disk was full, and counts the
 * downloads that wait for space. NoteFailure stores a note under the address of a completion flag
 * and TakeSpaceFailure removes it, both under one lock. The flag is only compared as an address,
 * never read or written here. The waiting count is kept apart from the notes with interlocked
 * operations, so each BeginWaiting needs its EndWaiting.
 */
#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/Threads/Lock.h"

#include <windows.h>

namespace Tessik
{

namespace
{

enum
{
    _NOTES = 32,
};

struct FailureNote
{
    volatile _dword* mFlag;
    _bool mSpace;
};

// The notes in a ring: a new flag takes the oldest slot.
struct FailureNotes
{
    FailureNotes() : mNotes(), mNext(0) {}

    CriticalSection mLock;
    FailureNote mNotes[_NOTES];
    _dword mNext;
};

FailureNotes& Notes()
{
    static FailureNotes notes;
    return notes;
}

volatile LONG sWaiting = 0;

}

_bool DiskSpace::IsSpaceError(_dword error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

void DiskSpace::NoteFailure(volatile _dword* flag, _dword error)
{
    if (flag == _null)
        return;
    FailureNotes& notes = Notes();
    ScopedLock lock(notes.mLock);
    for (_dword i = 0; i < _NOTES; i++)
    {
        // Updating in place keeps at most one note per flag, so TakeSpaceFailure can stop at the
        // first match.
        if (notes.mNotes[i].mFlag == flag)
        {
            notes.mNotes[i].mSpace = IsSpaceError(error);
            return;
        }
    }
    notes.mNotes[notes.mNext].mFlag = flag;
    notes.mNotes[notes.mNext].mSpace = IsSpaceError(error);
    notes.mNext = (notes.mNext + 1) % _NOTES;
}

_bool DiskSpace::TakeSpaceFailure(volatile _dword* flag)
{
    if (flag == _null)
        return _false;
    FailureNotes& notes = Notes();
    ScopedLock lock(notes.mLock);
    for (_dword i = 0; i < _NOTES; i++)
    {
        if (notes.mNotes[i].mFlag != flag)
            continue;
        // A null flag marks the slot as empty; mNext stays put, so the ring order is unchanged.
        notes.mNotes[i].mFlag = _null;
        return notes.mNotes[i].mSpace;
    }
    return _false;
}

void DiskSpace::BeginWaiting()
{
    ::InterlockedIncrement(&sWaiting);
}

void DiskSpace::EndWaiting()
{
    ::InterlockedDecrement(&sWaiting);
}

_bool DiskSpace::IsWaiting()
{
    return sWaiting > 0;
}

}
