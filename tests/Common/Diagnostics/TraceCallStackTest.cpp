/*
 * Checks the call stack capture and the table of debug help functions it relies on. Two nested
 * helper functions give the capture frames with known names, and a second test walks from a
 * context captured by the test itself. Both clear the frame list and then clean up the symbols.
 * The table tests check where the library was loaded from and which functions a walk needs.
 */
#include "Source/Common/Diagnostics/CallStack.h"
#include "Source/Common/Diagnostics/DebugHelp.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using Tessik::CallStack;

namespace
{

__attribute__((noinline)) void CaptureFromHere(CallStack::FrameList& frames)
{
    CallStack::GetCurrentCallStack(frames);
    __asm__ volatile("" ::: "memory"); // keeps the call from becoming a jump
}

// Adds a second frame with a known name, so the order of the frames can be checked as well.
__attribute__((noinline)) void CaptureOneLevelDown(CallStack::FrameList& frames)
{
    CaptureFromHere(frames);
    __asm__ volatile("" ::: "memory");
}

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& character : text)
        character = (wchar_t) towlower(character);
    return text;
}

}

TEST(TraceCallStackTest, CurrentCallStackStartsWithTheCaller)
{
    CallStack::FrameList frames;
    CaptureOneLevelDown(frames);
    // Fatal on failure, since the next lines follow the head and its successor without testing
    // them for null.
    ASSERT_GE(frames.Number(), 2u);
    const CallStack::FrameInfo& first = frames.GetHead()->mElement;
    const CallStack::FrameInfo& second = frames.GetHead()->mNext->mElement;
    // Only the ends are compared, so a namespace before the name or a folder before the file does
    // not matter.
    EXPECT_TRUE(EndsWith(first.mName, L"CaptureFromHere")) << first.mName;
    EXPECT_TRUE(EndsWith(first.mFile, L"TraceCallStackTest.cpp")) << first.mFile;
    EXPECT_GT(first.mLine, 0u);
    EXPECT_TRUE(EndsWith(second.mName, L"CaptureOneLevelDown")) << second.mName;
    CallStack::Clear(frames);
    CallStack::CleanupSymbols();
    EXPECT_EQ(0u, frames.Number());
    EXPECT_EQ(nullptr, frames.GetHead());
}

TEST(TraceCallStackTest, WalkFromAContextOfThisThread)
{
    CONTEXT context;
    ::ZeroMemory(&context, sizeof(context));
    context.ContextFlags = CONTEXT_FULL;
    ::RtlCaptureContext(&context);
    CallStack::FrameList frames;
    CallStack::Walk(frames, context);
    EXPECT_GE(frames.Number(), 1u);
    for (const CallStack::Frame* frame = frames.GetHead(); frame != nullptr; frame = frame->mNext)
        EXPECT_NE(L'\0', frame->mElement.mName[0]);
    CallStack::Clear(frames);
    CallStack::CleanupSymbols();
}

TEST(TraceCallStackTest, DebugHelpLibraryComesFromTheSystemFolder)
{
    Tessik::DebugHelpTable* table = Tessik::DebugHelp::GetTable();
    ASSERT_NE(nullptr, table->mModule);
    EXPECT_TRUE(Tessik::DebugHelp::CanWalk(*table));
    EXPECT_EQ(table, Tessik::DebugHelp::GetTable()); // published once
    wchar_t loaded[MAX_PATH], system[MAX_PATH];
    ::GetModuleFileNameW(static_cast<HMODULE>(table->mModule), loaded, MAX_PATH);
    ::GetSystemDirectoryW(system, MAX_PATH);
    // Windows paths ignore case, so both sides are lowered before the comparison.
    EXPECT_EQ(Lower(std::wstring(system) + L"\\dbghelp.dll"), Lower(loaded));
}

TEST(TraceCallStackTest, TableWithoutTheLibraryCannotWalk)
{
    Tessik::DebugHelpTable table = {};
    EXPECT_FALSE(Tessik::DebugHelp::CanWalk(table));
    // Works on a copy, so clearing its pointers leaves the shared table usable for later walks.
    table = *Tessik::DebugHelp::GetTable();
    table.mSymCleanup = nullptr; // cleanup is not needed for a walk
    EXPECT_TRUE(Tessik::DebugHelp::CanWalk(table));
    table.mStackWalk = nullptr;
    EXPECT_FALSE(Tessik::DebugHelp::CanWalk(table));
}
