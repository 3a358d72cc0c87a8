// The resource downloader's slots as a module of the other compiler calls
// them: through a plain table of thiscall pointers.
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"

#include <gtest/gtest.h>

using Tessik::DownloadTaskState;

namespace
{

// With thiscall on x86 the object travels in a register and the callee removes the other arguments
// from the stack. Each typedef must therefore match its slot's argument count exactly, or the
// stack is off after the call. Slots with the same shape share a typedef.
typedef void(__attribute__((thiscall)) * DeleteSlot)(void*, _dword);
typedef _dword(__attribute__((thiscall)) * ArgumentSlot)(void*, _dword);
typedef const _char*(__attribute__((thiscall)) * TextSlot)(void*);
typedef _dword(__attribute__((thiscall)) * CreateSlot)(void*, const _char*, _dword, _dword);
typedef _dword(__attribute__((thiscall)) * StateSlot)(void*, _dword, DownloadTaskState*, _dword);
typedef _dword(__attribute__((thiscall)) * QuerySlot)(void*);
typedef float(__attribute__((thiscall)) * SpeedSlot)(void*, _dword);
typedef _dword(__attribute__((thiscall)) * RequestSlot)(void*, const _char*, const _char*);

class ResourceDownloaderLayoutTest : public DownloadTest::ResourceDownloaderFixture
{
};

}

TEST_F(ResourceDownloaderLayoutTest, SlotsAnswerInTheirPlaces)
{
    void* downloader = mDownloader;
    // The object begins with the pointer to its table of virtual methods, so one read through it
    // gives the slot array. The indexes below are the contract: a virtual method inserted in the
    // middle would shift every later slot.
    void* const* slots = *reinterpret_cast<void* const* const*>(downloader);

    EXPECT_EQ(33u, reinterpret_cast<ArgumentSlot>(slots[1])(downloader, 33));
    EXPECT_STREQ(L"tcp://127.0.0.1:7000", reinterpret_cast<TextSlot>(slots[3])(downloader));
    const _dword id = reinterpret_cast<CreateSlot>(slots[4])(downloader, L"VKGameMain", 1, 2);
    EXPECT_EQ(1u, id);
    EXPECT_EQ(1u, reinterpret_cast<QuerySlot>(slots[27])(downloader));
    // Ids start at 1 and indexes at 0, so the first task has id 1 and index 0.
    EXPECT_EQ(0u, reinterpret_cast<ArgumentSlot>(slots[28])(downloader, id));
    DownloadTaskState state = {};
    EXPECT_EQ(1u, reinterpret_cast<StateSlot>(slots[29])(downloader, 0, &state, 1));
    EXPECT_STREQ(L"VKGameMain", state.mName);
    EXPECT_EQ(2000u, reinterpret_cast<ArgumentSlot>(slots[32])(downloader, 2));
    EXPECT_EQ(2.5f, reinterpret_cast<SpeedSlot>(slots[33])(downloader, 10));
    EXPECT_EQ(1u, reinterpret_cast<QuerySlot>(slots[42])(downloader));
    EXPECT_EQ(77u, reinterpret_cast<QuerySlot>(slots[43])(downloader));
    EXPECT_EQ(1u, reinterpret_cast<RequestSlot>(slots[45])(downloader, L"vk", L"latest"));
    EXPECT_EQ(1u, reinterpret_cast<ArgumentSlot>(slots[5])(downloader, id));
    // Deletion comes last because the object behind downloader is gone afterwards; only the fake
    // and the registry can still be asked.
    reinterpret_cast<DeleteSlot>(slots[0])(downloader, 1);
    EXPECT_TRUE(mFiles.mDestroyed);
    EXPECT_EQ(nullptr, Tessik::GetResourceDownloaderSingleton());
}
