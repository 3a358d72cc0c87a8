// The entry of every test program: the engine clock is frozen before the
// first test, so that time moves only where a test advances it.
#include "Source/Common/System/Clock.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    Tessik::Clock::FreezeTestClock();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
