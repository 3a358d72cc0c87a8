// Test support for window tests: pumping the calling thread's messages until
// something holds, and pictures of the whole (virtual) screen.
#pragma once

#include "Common/TessikTypes.h"

#include <functional>
#include <string>

namespace TestSupport
{

// Pumps the calling thread's messages until done() holds or milliseconds of
// real time have passed; done()'s last value.
bool PumpUntil(const std::function<bool()>& done, _dword milliseconds);
// Pumps the messages that are waiting now.
void PumpWaitingMessages();
// The path of picture name in the "pictures" folder of the build (beside the
// test programs' folder), which is made when missing.
std::wstring PicturePath(const _char* name);
// Writes a PNG picture of the screen to the Windows path file with the
// system's screen grabber; 1 when the file was written.
_bool TakeScreenPicture(const _char* file);

}
