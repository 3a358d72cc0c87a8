#include "helperdll/HelperEnd.h"
#include "helperdll/HelperCommand.h"

namespace TessikHelper
{

void EndHelper(HMODULE module)
{
    // The path lives on this thread's stack, which stays when the module goes.
    _char path[_COMMAND_CHARACTERS];
    path[0] = 0;
    ::GetModuleFileNameW(module, path, _COMMAND_CHARACTERS);
    path[_COMMAND_CHARACTERS - 1] = 0;
    void* freeLibrary = reinterpret_cast<void*>(&::FreeLibrary);
    void* deleteFile = reinterpret_cast<void*>(&::DeleteFileW);
    void* exitProcess = reinterpret_cast<void*>(&::ExitProcess);
    // Each call's return address is the next call: FreeLibrary (module)
    // returns into DeleteFileW (path), which returns into ExitProcess (0).
    __asm__ volatile(
        "pushl $0\n\t"
        "pushl $0\n\t"
        "pushl %0\n\t"
        "pushl %1\n\t"
        "pushl %2\n\t"
        "pushl %3\n\t"
        "jmp *%4\n\t"
        :
        : "r"(path), "r"(exitProcess), "r"(module), "r"(deleteFile), "r"(freeLibrary)
        : "memory");
    __builtin_unreachable();
}

}
