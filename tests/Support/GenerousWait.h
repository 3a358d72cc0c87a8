// Test support: the one bound, in real milliseconds, for waits on other
// threads and processes that only run out when something is broken. No test
// relies on how long anything takes; a busy machine must stay far inside it.
#pragma once

#include <functional>

namespace TestSupport
{

const unsigned long _GENEROUS_WAIT = 60000;

// Polls condition on the calling thread until it holds or the generous wait
// has passed in real time; the condition's last answer.
bool WaitFor(const std::function<bool()>& condition);
// WaitFor for what another process does only once milliseconds of its own
// clock have passed (a time-out of its links): the generous wait comes on
// top of them.
bool WaitForBeyond(unsigned long milliseconds, const std::function<bool()>& condition);

}
