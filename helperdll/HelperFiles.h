// The helper's file operations: deleting a file that may still be held,
// waiting until a file is free, and replacing one file by another so that the
// old one is never lost.
#pragma once

#include "helperdll/HelperRetry.h"

namespace TessikHelper
{

// Deletes file (made normal first), trying again while it still exists and
// the policy allows. 1 when the file is gone.
_bool DeleteWaiting(const _char* file, const RetryPolicy& retry);

// Waits until no other process holds file (it can be opened for writing and
// deleting with no sharing at all) or it does not exist. 1 when it is free, 0
// when the policy gave up.
_bool WaitUntilFree(const _char* file, const RetryPolicy& retry);

// Puts the file source in the place of destination. Waits until destination
// is free, renames it aside (destination + ".exeold"), then moves source into
// its place, or copies it when the move fails. When neither works the old
// file is renamed back. The aside file is removed after success. 1 when
// destination now holds the source's bytes; 0 leaves destination as it was
// (also when source is missing, is a folder, or a name is null or empty).
_bool Replace(const _char* source, const _char* destination, const RetryPolicy& retry);

}
