/* A library for the engine's memory loader: exports by name and one by
   ordinal only, code and data that hold absolute addresses (so a relocated
   load shows), and an entry point that leaves marks in the environment when
   it attaches and detaches. Plain C, no runtime library, no thread-local
   storage. */
#include <windows.h>

static int sCounter = 5;
static int* sCounterPointer = &sCounter;

int LoaderAnswer(void)
{
    return 42;
}

/* Exported by ordinal 7 only. */
int LoaderHidden(void)
{
    return 7;
}

int* LoaderCounterAddress(void)
{
    return &sCounter;
}

int* LoaderCounterPointer(void)
{
    return sCounterPointer;
}

int LoaderReadCounter(void)
{
    return *sCounterPointer;
}

BOOL WINAPI LoaderEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void) instance;
    (void) reserved;
    if (reason == DLL_PROCESS_ATTACH)
        SetEnvironmentVariableW(L"VELKOR_LOADER_ATTACHED", L"1");
    else if (reason == DLL_PROCESS_DETACH)
        SetEnvironmentVariableW(L"VELKOR_LOADER_DETACHED", L"1");
    return TRUE;
}
