// The processor's life and registrations, and its interface as a foreign
// module calls it: by slot.
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Common/System/Singletons.h"
#include "Utils/NullQLLog.h"

#include <stdarg.h>
#include <wchar.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace QLFC::QLIP;
using QLFC::QLUID;
using Tessik::Address;

namespace
{

// The slot types spell out the calling convention a C++ member call uses here: thiscall with the
// object as an explicit first parameter. A function read out of the table can then be called as a
// plain pointer, without the compiler's own virtual dispatch.
typedef void(__attribute__((thiscall)) * SetValueSlot)(void*, _dword);
typedef _dword(__attribute__((thiscall)) * GetValueSlot)(void*);
typedef _bool(__attribute__((thiscall)) * ConfigQLUIDSlot)(void*, const QLUID*);
typedef const QLUID*(__attribute__((thiscall)) * GetQLUIDSlot)(void*);
typedef Address*(__attribute__((thiscall)) * AddressOfHandleSlot)(void*, Address*, _dword);

void* const* SlotsOf(IQLIP* processor)
{
    // An object with virtual members starts with the pointer to its function table, so reading the
    // first word of the processor gives the table itself.
    return *reinterpret_cast<void* const* const*>(processor);
}

// The user value carries the address of an int, which works only where a pointer fits into a
// _dword. Tests that pass 0 must not let the timer fire, because the callback would write through
// null.
void CountTimer(_dword, _dword user)
{
    (*reinterpret_cast<int*>(user))++;
}

// A log as a module of the other compiler hands it over: an object whose
// first word points at a plain table of 32 functions, each of which records
// its slot number and the line it was given.
struct ForeignLog
{
    // This has to stay the first member: callers read the first word of the object as the pointer
    // to the table.
    const void* const* mSlots;
    // Calls in the order they arrived, each as slot number and text, so that a test can compare
    // the whole sequence at once.
    std::vector<std::pair<int, std::wstring>> mCalls;
};

// The slot number is a template argument, so each slot gets a function of its own that knows its
// number without being told by the caller.
template <int N>
_dword __attribute__((thiscall)) ForeignPlain(ForeignLog* self)
{
    self->mCalls.emplace_back(N, L"");
    return 0;
}

template <int N>
void __attribute__((thiscall)) ForeignText(ForeignLog* self, const _char* text)
{
    self->mCalls.emplace_back(N, text);
}

// Code and text are joined into one string, so 101003 with "code" is recorded as "101003 code".
template <int N>
void __attribute__((thiscall)) ForeignCode(ForeignLog* self, int code, const _char* text)
{
    self->mCalls.emplace_back(N, std::to_wstring(code) + L" " + text);
}

// Variadic members are called with the object as the first stack argument.
template <int N>
void __cdecl ForeignLine(ForeignLog* self, const _char* format, ...)
{
    _char line[256];
    va_list arguments;
    va_start(arguments, format);
    // With a limit of 255, _vsnwprintf writes no terminator when the text has 255 characters or
    // more. The line after va_end sets the last element to zero, so a long line is cut off instead
    // of being read past its end.
    _vsnwprintf(line, 255, format, arguments);
    va_end(arguments);
    line[255] = 0;
    self->mCalls.emplace_back(N, line);
}

// The format is recorded as it came, without expanding its arguments, and the tag is written in
// decimal.
template <int N>
void __cdecl ForeignTagged(ForeignLog* self, _dword tag, const _char* format, ...)
{
    self->mCalls.emplace_back(N, std::to_wstring(tag) + L" " + format);
}

template <size_t... N>
std::array<const void*, 32> PlainSlots(std::index_sequence<N...>)
{
    // The pack expands to ForeignPlain<0> up to ForeignPlain<31>, so the index in the array and
    // the number recorded are the same.
    return { { reinterpret_cast<const void*>(&ForeignPlain<(int) N>)... } };
}

// Every slot starts as a plain function and those that take arguments are then replaced. The
// signatures must match the real ones: a thiscall function removes its own stack arguments, so a
// plain one in the place of one taking text would leave the caller's stack off balance.
std::array<const void*, 32> ForeignLogSlots()
{
    std::array<const void*, 32> slots = PlainSlots(std::make_index_sequence<32>());
    slots[4] = reinterpret_cast<const void*>(&ForeignText<4>);
    slots[8] = reinterpret_cast<const void*>(&ForeignTagged<8>);
    slots[10] = reinterpret_cast<const void*>(&ForeignLine<10>);
    slots[20] = reinterpret_cast<const void*>(&ForeignLine<20>);
    slots[21] = reinterpret_cast<const void*>(&ForeignCode<21>);
    slots[22] = reinterpret_cast<const void*>(&ForeignLine<22>);
    slots[24] = reinterpret_cast<const void*>(&ForeignLine<24>);
    return slots;
}

}

TEST_F(QLIPProcessorTest, SlotsAnswerThroughAPlainTableOfFunctionPointers)
{
    RecordingLog log;
    IQLIP* processor = NewProcessor(7, log);
    void* const* slots = SlotsOf(processor);
    // The value stored through slot 0 is what slot 1 returns at the end of the test.
    reinterpret_cast<SetValueSlot>(slots[0])(processor, 0x1234);
    EXPECT_EQ(7u, reinterpret_cast<GetValueSlot>(slots[25])(processor));
    const QLUID local = ServerQLUID(5, 9);
    EXPECT_TRUE(reinterpret_cast<ConfigQLUIDSlot>(slots[23])(processor, &local));
    EXPECT_TRUE(QLFC::IsSameQLUID(local, *reinterpret_cast<GetQLUIDSlot>(slots[21])(processor)));
    EXPECT_EQ(0u, reinterpret_cast<GetValueSlot>(slots[37])(processor));
    EXPECT_EQ(0u, reinterpret_cast<GetValueSlot>(slots[44])(processor));
    EXPECT_EQ(0u, reinterpret_cast<GetValueSlot>(slots[46])(processor));
    // The address starts with values that differ from a default Address, so the comparison below
    // proves that the call wrote to it.
    Address address = { 1, 1, 1 };
    // A function returning a structure gets the place for it as a hidden argument and returns that
    // same pointer. The slot type spells this out, and the test checks both the pointer and the
    // empty address given for handle 5, which no connection has.
    EXPECT_EQ(&address, reinterpret_cast<AddressOfHandleSlot>(slots[28])(processor, &address, 5));
    EXPECT_EQ(Address(), address);
    // The processor leaves the fixture's list before the call through slot 1, after which session
    // 7 is gone from the manager.
    mProcessors.clear();
    EXPECT_EQ(0x1234u, reinterpret_cast<GetValueSlot>(slots[1])(processor));
    EXPECT_EQ(nullptr, mManager->GetSession(7));
}

// Which session an init type opens and which kind its timer ids carry.
struct InitCase
{
    // The first two values go into Initialize; the other two are what the test expects back.
    _dword mInitType;
    _dword mGivenID;
    _dword mSessionID;
    _dword mKind;
};

class QLIPInitTest : public QLIPProcessorTest, public ::testing::WithParamInterface<InitCase>
{
};

TEST_P(QLIPInitTest, OpensTheSessionOfItsType)
{
    const InitCase& init = GetParam();
    IQLIP* processor = CreateQLIPProcessor();
    mProcessors.push_back(processor);
    // A null log is accepted here.
    ASSERT_TRUE(processor->Initialize(nullptr, init.mInitType, init.mGivenID, 4));
    EXPECT_EQ(init.mSessionID, processor->GetSessionID());
    EXPECT_NE(nullptr, mManager->GetSession(init.mSessionID));
    // A timer id has the kind in its upper 16 bits and a running number below, so the first timer
    // of kind 3 gets (3 << 16) + 1 = 196609.
    EXPECT_EQ((init.mKind << 16) + 1, processor->AddTimer(CountTimer, 0, 1000));
    // The fixture's manager is still the current one: Initialize used it and did not put its own
    // in its place.
    EXPECT_EQ(mManager, Tessik::GetNetworkManagerSingleton());
}

// Types 1 and 2 open session 2 even when 9 is given. Type 3 uses the given id and falls back to 3
// when it is 0; type 5 is tried with 9 only.
INSTANTIATE_TEST_SUITE_P(Types, QLIPInitTest,
                         ::testing::Values(InitCase{ 1, 9, 2, 2 }, InitCase{ 2, 9, 2, 2 }, InitCase{ 3, 0, 3, 3 },
                                           InitCase{ 3, 9, 9, 3 }, InitCase{ 5, 9, 9, 3 }));

TEST_F(QLIPProcessorTest, InitializeFailsWhenItsSessionIsTaken)
{
    RecordingLog log;
    NewProcessor(7, log);
    IQLIP* second = CreateQLIPProcessor();
    mProcessors.push_back(second);
    // Session 7 belongs to the first processor. The second one stays usable as an object after the
    // failure, but it answers 0 or false to the calls below.
    EXPECT_FALSE(second->Initialize(nullptr, 3, 7, 4));
    EXPECT_EQ(0u, second->GetConnectionCount());
    EXPECT_EQ(0u, second->AddTimer(CountTimer, 0, 1000));
    EXPECT_FALSE(second->Listen(Address{ 0x7F000001, Address::_TYPE_TCP, 0 }));
}

TEST(QLIPProcessorManager, ItReleasesTheNetworkManagerItMadeItself)
{
    // This test runs without the fixture, because the fixture's manager would already exist and
    // Initialize would then have no reason to make one.
    ASSERT_EQ(nullptr, Tessik::GetNetworkManagerSingleton());
    IQLIP* processor = CreateQLIPProcessor();
    ASSERT_TRUE(processor->Initialize(nullptr, 1, 0, 4));
    EXPECT_NE(nullptr, Tessik::GetNetworkManagerSingleton());
    processor->Uninitialize();
    EXPECT_EQ(nullptr, Tessik::GetNetworkManagerSingleton());
    processor->Release();
}

TEST_F(QLIPProcessorTest, ATimerFiresOnTheSessionsUpdate)
{
    RecordingLog log;
    IQLIP* processor = NewProcessor(7, log);
    int fired = 0;
    EXPECT_EQ((3u << 16) + 1, processor->AddTimer(CountTimer, (_dword) &fired, 1000));
    // One millisecond past the interval of 1000, so the timer is due without any real waiting.
    Tessik::Clock::AdvanceTestClock(1001);
    EXPECT_TRUE(Pump([&] { return fired == 1; }));
    // A timer stays registered after it has fired, so the first removal succeeds and the second
    // finds nothing.
    EXPECT_TRUE(processor->RemoveTimer((3u << 16) + 1));
    EXPECT_FALSE(processor->RemoveTimer((3u << 16) + 1));
}

TEST_F(QLIPProcessorTest, ALaterProcessorOfATypeReplacesTheEarlierOne)
{
    RecordingLog log;
    IQLIP* processor = NewProcessor(7, log);
    RecordingProcessor first(7);
    RecordingProcessor second(7);
    EXPECT_FALSE(processor->RegProtoProcessor(nullptr));
    EXPECT_TRUE(processor->RegProtoProcessor(&first));
    EXPECT_TRUE(processor->RegProtoProcessor(&second));
    EXPECT_TRUE(log.Has(L'W', L"RegProtoProcessor, processor exist, use the new processor instead of the old "
                              L"processor, Type = 7"));
    // The first processor lost its registration to the second, so it can't remove the entry for
    // type 7. The second stays registered, as the packet below shows.
    EXPECT_FALSE(processor->UnRegProtoProcessor(&first));
    EXPECT_TRUE(log.Has(L'E', L"UnRegProtoProcessor, Register Processor not exist, type = 7"));
    std::vector<ReportedResult> results;
    ASSERT_TRUE(processor->ConnectWithCallback(Server().GetAddress(), RecordConnectResult, (_dword) &results,
                                               QLIP_CONNECT_WITHOUT_QLUID, nullptr));
    ASSERT_TRUE(Pump([&] { return !results.empty(); }));
    ASSERT_TRUE(Server().Send(WrapperFrame(7, 1, "seven")));
    ASSERT_TRUE(Pump([&] { return !second.mPackets.empty(); }));
    EXPECT_TRUE(first.mPackets.empty());
    EXPECT_EQ("seven", second.mPackets[0].mPayload);
    EXPECT_TRUE(processor->UnRegProtoProcessor(&second));
}

TEST_F(QLIPProcessorTest, TheConnectionAndDisconnectionProcessorsAreOneEach)
{
    RecordingLog log;
    IQLIP* processor = NewProcessor(7, log);
    RecordingProcessor first;
    RecordingProcessor second;
    EXPECT_TRUE(processor->RegConnProcessor(&first));
    EXPECT_FALSE(processor->RegConnProcessor(&second));
    EXPECT_TRUE(log.Has(L'N', L"RegConnProcessor, connect processor has exist "));
    // Only the processor that holds the place can give it up; once it has, another may register,
    // as the last line of the test shows for disconnections.
    EXPECT_FALSE(processor->UnRegConnProcessor(&second));
    EXPECT_TRUE(processor->UnRegConnProcessor(&first));
    EXPECT_TRUE(processor->RegDisconnProcessor(&first));
    EXPECT_FALSE(processor->RegDisconnProcessor(&second));
    EXPECT_TRUE(processor->UnRegDisconnProcessor(&first));
    EXPECT_TRUE(processor->RegDisconnProcessor(&second));
}

TEST_F(QLIPProcessorTest, TheLogGetsItsPrefix)
{
    RecordingLog log;
    NewProcessor(7, log);
    EXPECT_EQ(L"[NK]", log.mPrefix);
}

TEST_F(QLIPProcessorTest, AForeignLogIsCalledAtItsSlots)
{
    const std::array<const void*, 32> slots = ForeignLogSlots();
    // The object is no C++ IQLLog at all: only its first word and the signatures in the table have
    // to match.
    ForeignLog foreign = { slots.data(), {} };
    QLFC::IQLLog* log = reinterpret_cast<QLFC::IQLLog*>(&foreign);
    IQLIP* processor = CreateQLIPProcessor();
    mProcessors.push_back(processor);
    ASSERT_TRUE(processor->Initialize(log, 3, 7, 16));
    RecordingProcessor first(7);
    RecordingProcessor second(7);
    processor->RegProtoProcessor(&first);
    processor->RegProtoProcessor(&second);
    processor->RegConnProcessor(&first);
    processor->RegConnProcessor(&second);
    processor->Disconnect(0);
    processor->ConfigLocalQLUID(ServerQLUID(5, 9));
    // The steps above don't reach slots 8 and 21, so the test calls these two through the
    // interface itself.
    log->LogTagged(0x11000000, L"tagged");
    log->LogCode(101003, L"code");
    // The lists are compared whole, so a call that is missing, extra or out of order fails too.
    // The QLUID made from 5 and 9 prints as 327689, which is 5 * 65536 + 9, and tag 0x11000000 is
    // 285212672 in decimal.
    const std::vector<std::pair<int, std::wstring>> expected = {
        { 4, L"[NK]" },
        { 10, L"RegProtoProcessor, processor exist, use the new processor instead of the old processor, Type = 7" },
        { 22, L"RegConnProcessor, connect processor has exist " },
        { 24, L"Disconnect, Handle: 0" },
        { 20, L"ConfigLocalQLUID, QLUID:1-327689-0-0" },
        { 8, L"285212672 tagged" },
        { 21, L"101003 code" },
    };
    EXPECT_EQ(expected, foreign.mCalls);
}

TEST(QLIPLogSlots, TheSlotsTheProcessorDoesNotUseAnswerZero)
{
    QLFC::NullQLLog log;
    void* const* slots = *reinterpret_cast<void* const* const*>(&log);
    for (int slot = 0; slot < 32; slot++)
    {
        // These seven take arguments and can't be called through GetValueSlot, which passes only
        // the object. They are the same slots that ForeignLogSlots replaces.
        if (slot == 4 || slot == 8 || slot == 10 || slot == 20 || slot == 21 || slot == 22 || slot == 24)
            continue;
        EXPECT_EQ(0u, reinterpret_cast<GetValueSlot>(slots[slot])(&log)) << "slot " << slot;
    }
}
