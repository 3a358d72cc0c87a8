/*
 * Registers window classes with one fixed look under the instance of the module this code is
 * linked into, which callers also need when they create the windows.
 */
#include "Source/Common/Diagnostics/WindowClass.h"

#include <windows.h>

// The linker places this symbol at the module's base address, which is also its HINSTANCE; inside
// a DLL it names the DLL, not the executable.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace Tessik
{

void* WindowClass::ModuleInstance()
{
    return &__ImageBase;
}

_bool WindowClass::Register(const _char* name, void* procedure, int extrabytes)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = reinterpret_cast<WNDPROC>(procedure);
    windowClass.cbWndExtra = extrabytes;
    windowClass.hInstance = static_cast<HINSTANCE>(ModuleInstance());
    windowClass.hCursor = ::LoadCursorW(_null, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    return ::RegisterClassExW(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}
