/* A library that imports from LoaderExports.dll both by name and by ordinal
   only, for the engine's memory loader. Plain C, no runtime library, no
   thread-local storage. */
#include <windows.h>

__declspec(dllimport) int LoaderAnswer(void);
__declspec(dllimport) int LoaderHidden(void);

__declspec(dllexport) int LoaderSum(void)
{
    return LoaderAnswer() + LoaderHidden();
}

BOOL WINAPI LoaderEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void) instance;
    (void) reason;
    (void) reserved;
    return TRUE;
}
