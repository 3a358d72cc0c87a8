// The engine's plain window classes: redraw on any size change, double
// clicks, the arrow cursor and a white background, registered for the module
// the engine is built into.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

namespace WindowClass
{

// Registers class name with procedure (a WNDPROC) and extrabytes of window
// memory; a class already registered stays as it is. 1 when the class
// exists afterwards.
_bool Register(const _char* name, void* procedure, int extrabytes);
// The instance handle (an HINSTANCE) of the module the engine is built into.
void* ModuleInstance();

}

}
