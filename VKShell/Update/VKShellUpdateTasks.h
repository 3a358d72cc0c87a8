// The update procedure's download tasks in the resource downloader: their
// progress and remaining time, and their release.
#pragma once

#include "Common/TessikTypes.h"

namespace VKShellUpdate
{

// Task 0 (no decision yet): 0.0. Task -1 (none): 0.0 with wantTime, else 1.0.
// Otherwise without wantTime the task's progress (0.0 to 1.0); with it the
// milliseconds to fetch the rest of its files at the downloader's speed of the
// last 10 seconds (as a float; _NO_ESTIMATE while nothing flows).
float UpdateProgress(_dword task, _bool wantTime);
// The bytes that the task's files still lack (0 for tasks 0 and -1).
double TaskBytesLeft(_dword task);

// Releases a finished task in the resource downloader and sets its id to -1,
// so that it is never polled again.
void ReleaseFinishedTask(_dword& task);

}
