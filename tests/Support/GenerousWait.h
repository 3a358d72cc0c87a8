// Test support: the one bound, in real milliseconds, for waits on other
// threads and processes that only run out when something is broken. No test
// relies on how long anything takes; a busy machine must stay far inside it.
#pragma once

namespace TestSupport
{

const unsigned long _GENEROUS_WAIT = 60000;

}
