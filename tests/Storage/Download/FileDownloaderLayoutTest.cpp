// The file downloader's slots as a module of the other compiler calls them:
// through a plain table of thiscall pointers, on the HTTP downloader.
#include "Source/Network/HTTP/HTTPDownloaderFactory.h"
#include "tests/Storage/Download/Support/DownloadTestSupport.h"

#include <gtest/gtest.h>

using Tessik::DownloadFileState;
using Tessik::IFileDownloader;

namespace
{

// Each type spells out the object as its first parameter, where a C++ call would pass it unseen.
// With thiscall on 32-bit x86 that pointer travels in ecx and the callee pops the other arguments,
// so a type with a wrong parameter count would unbalance the stack.
typedef void(__attribute__((thiscall)) * ReleaseSlot)(void*);
typedef void(__attribute__((thiscall)) * SetCallbackSlot)(void*, void*);
typedef const _char*(__attribute__((thiscall)) * TextSlot)(void*);
typedef _dword(__attribute__((thiscall)) * DownloadResourceSlot)(void*, const _char*, float**);
typedef _dword(__attribute__((thiscall)) * DownloadFileSlot)(void*, const _char*, const Tessik::MD5Code*, _dword,
                                                              float**);
typedef _dword(__attribute__((thiscall)) * TaskSlot)(void*, _dword);
typedef _dword(__attribute__((thiscall)) * GetTaskInfoSlot)(void*, _dword, DownloadFileState*);
typedef float(__attribute__((thiscall)) * SpeedSlot)(void*, _dword);
typedef _dword(__attribute__((thiscall)) * QuerySlot)(void*);
typedef _dword(__attribute__((thiscall)) * RequestManifestSlot)(void*, const _char*, const _char*);

// An object with virtual methods starts with the pointer to its table, so reading the object as a
// pointer gives the slots by index.
void* const* SlotsOf(IFileDownloader* downloader)
{
    return *reinterpret_cast<void* const* const*>(downloader);
}

class FileDownloaderLayoutTest : public DownloadTest::StorageFixture
{
};

}

TEST_F(FileDownloaderLayoutTest, SlotsAnswerInTheirPlaces)
{
    IFileDownloader* downloader = Tessik::CreateHTTPDownloader();
    void* const* slots = SlotsOf(downloader);

    reinterpret_cast<SetCallbackSlot>(slots[1])(downloader, nullptr);
    EXPECT_STREQ(L"", reinterpret_cast<TextSlot>(slots[7])(downloader));
    // Slot 8 has the parameters of slot 10 but answers 0 and uses up no task number: the next two
    // tasks still get 1 and 2.
    EXPECT_EQ(0u, reinterpret_cast<DownloadFileSlot>(slots[8])(downloader, L"a.bin", nullptr, 1, nullptr));
    float* progress = nullptr;
    const _dword task = reinterpret_cast<DownloadResourceSlot>(slots[11])(downloader, L"a.bin", &progress);
    EXPECT_EQ(1u, task);
    ASSERT_NE(nullptr, progress);
    // No server was added, so the task stays at the start of its progress.
    EXPECT_EQ(0.0f, *progress);
    const _dword file = reinterpret_cast<DownloadFileSlot>(slots[10])(downloader, L"b.bin", nullptr, 4, nullptr);
    EXPECT_EQ(2u, file);
    EXPECT_EQ(0u, reinterpret_cast<DownloadFileSlot>(slots[12])(downloader, L"c.bin", nullptr, 4, nullptr));
    DownloadFileState state = {};
    EXPECT_EQ(0u, reinterpret_cast<GetTaskInfoSlot>(slots[22])(downloader, task, &state));
    EXPECT_EQ(0.0f, reinterpret_cast<SpeedSlot>(slots[25])(downloader, 10));
    EXPECT_EQ(0u, reinterpret_cast<QuerySlot>(slots[34])(downloader));
    EXPECT_STREQ(L"", reinterpret_cast<TextSlot>(slots[36])(downloader));
    EXPECT_EQ(0u, reinterpret_cast<RequestManifestSlot>(slots[37])(downloader, L"vk", L"latest"));
    EXPECT_EQ(1u, reinterpret_cast<TaskSlot>(slots[14])(downloader, task));
    // The first release removed the number, so the same call now answers 0.
    EXPECT_EQ(0u, reinterpret_cast<TaskSlot>(slots[14])(downloader, task));
    EXPECT_EQ(0u, reinterpret_cast<TaskSlot>(slots[15])(downloader, file));
    // Has to come last, as every call above needs the live object and its table.
    reinterpret_cast<ReleaseSlot>(slots[0])(downloader);
}
