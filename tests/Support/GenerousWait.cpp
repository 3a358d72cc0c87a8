/*
 * Polls a condition, sleeping a millisecond between tries, against a real-time limit.
 */
#include "tests/Support/GenerousWait.h"

#include <windows.h>

namespace TestSupport
{

bool WaitFor(const std::function<bool()>& condition)
{
    return WaitForBeyond(0, condition);
}

bool WaitForBeyond(unsigned long milliseconds, const std::function<bool()>& condition)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < milliseconds + _GENEROUS_WAIT)
    {
        if (condition())
            return true;
        ::Sleep(1);
    }
    // A last look, for a condition that came true during the final sleep.
    return condition();
}

}
