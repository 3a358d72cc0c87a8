// The engine's random numbers: the generator on a published state, the range
// mapping in single precision, and the cryptographic source.
#include "Source/Common/System/Math.h"
#include "Source/Common/System/Registry.h"

#include <gtest/gtest.h>

#include <string.h>

using Tessik::Math;

namespace
{

// Publishes a generator state for one test.
class PublishedState
{
public:
    explicit PublishedState(_dword state) : mState(state)
    {
        // The first use makes this module's proxy of the name.
        Math::Random();
        Tessik::SingletonProxy::SetSingleton(&mState, L"TessikMath");
    }
    ~PublishedState() { Tessik::SingletonProxy::SetSingleton(nullptr, L"TessikMath"); }

    _dword mState;
};

// States after which the next Random() returns a chosen value (the generator
// runs backwards by the multiplier's inverse).
const _dword _STATE_BEFORE_32767 = 0xf01bf641;
const _dword _STATE_BEFORE_0 = 0xa170f641;
const _dword _STATE_BEFORE_16384 = 0xe170f641;
const _dword _STATE_BEFORE_12345 = 0x8d5df641;

}

TEST(MathRandom, APublishedStateOfZeroGivesTheKnownSequenceAndIsStoredBack)
{
    PublishedState state(0);
    EXPECT_EQ(38u, Math::Random());
    EXPECT_EQ(7719u, Math::Random());
    EXPECT_EQ(21238u, Math::Random());
    EXPECT_EQ(0xd2f65b55u, state.mState);
}

TEST(MathRandom, RangesMapTheDrawnValueAsTheGeneratorDefines)
{
    const struct
    {
        _dword mState;
        _dword mRange;
        _dword mResult;
    } cases[] = {
        { _STATE_BEFORE_12345, 0, 0 },       { _STATE_BEFORE_12345, 1, 0 },
        { _STATE_BEFORE_12345, 7, 12345 % 7 }, { _STATE_BEFORE_32767, 9, 32767 % 9 },
        { _STATE_BEFORE_32767, 10, 9 },      { _STATE_BEFORE_0, 100, 0 },
        { _STATE_BEFORE_32767, 100, 99 },    { _STATE_BEFORE_16384, 1000, 500 },
        { _STATE_BEFORE_16384, 11, 5 },      { _STATE_BEFORE_12345, 10, 3 },
        { _STATE_BEFORE_12345, 1000000, 376751 },
    };
    for (const auto& each : cases)
    {
        PublishedState state(each.mState);
        EXPECT_EQ(each.mResult, Math::RandomRange(each.mRange)) << each.mRange;
    }
}

TEST(MathRandom, SmallRangesStayInside)
{
    PublishedState state(12345);
    for (int draw = 0; draw < 1000; draw++)
    {
        ASSERT_EQ(0u, Math::RandomRange(1));
        ASSERT_LT(Math::RandomRange(10), 10u);
    }
}

TEST(MathRandom, TheSecureSourceFillsBuffersThatDiffer)
{
    unsigned char first[32] = {};
    unsigned char second[32] = {};
    const unsigned char zeros[32] = {};
    ASSERT_TRUE(Math::SecureRandom(first, sizeof(first)));
    ASSERT_TRUE(Math::SecureRandom(second, sizeof(second)));
    EXPECT_NE(0, memcmp(first, zeros, sizeof(first)));
    EXPECT_NE(0, memcmp(first, second, sizeof(first)));
}
