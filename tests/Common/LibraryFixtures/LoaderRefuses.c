/* A library whose entry point refuses to attach. Plain C, no runtime library. */
#include <windows.h>

__declspec(dllexport) int LoaderNever(void)
{
    return 1;
}

BOOL WINAPI LoaderEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void) instance;
    (void) reserved;
    return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
