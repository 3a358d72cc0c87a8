// The error hook: another module may publish, in the "TessikException"
// variable, the address of a function that takes the text of every assertion
// and crash report.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ErrorHook
{
public:
    // The hook's form: it receives the report text for the length of the call.
    typedef void (*Function)(const _char* report);

    // Calls the hook with report when the variable holds an address of
    // executable, committed memory of this process; any other value (an
    // address inherited from another process, garbage) is passed over.
    static void Call(const _char* report);
    // The same, with the variable set to "00000000" while the hook runs, so a
    // fault inside the hook does not call it again; restored afterwards.
    static void CallOnce(const _char* report);
    // 1 when address lies in executable, committed memory of this process.
    static _bool IsExecutable(_dword address);
};

}
