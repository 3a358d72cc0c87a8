// Preload groups at a task's completion: the worker hands each item to the
// resource cache by the group's type, with the group's search paths added
// for the time of the group, and finishes the task afterwards.
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "tests/Storage/Support/TessikRenderDevice.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include <windows.h>

using DownloadTest::WaitUntil;
using Tessik::DownloadPreloadGroup;
using Tessik::IResourceDownloader;

namespace
{

// Binary mode keeps the bytes free of newline translation. ASSERT_NE needs a function returning
// void and leaves only this one, so after a failure the calling test runs on.
void WriteFile(const wchar_t* name, const std::string& bytes)
{
    FILE* file = _wfopen(name, L"wb");
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

class ResourceDownloaderPreloadTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    // A started task without files whose completion preloads group; waits
    // until the worker finished it.
    _dword CompleteWithGroup(const DownloadPreloadGroup& group)
    {
        // With no files to wait for, the task is complete at its first poll, which must report it
        // queued for its preload group. Further polls then watch for the worker to finish. The
        // checks are EXPECT because the ASSERT macros cannot be used in a function that returns a
        // value.
        const _dword id = mDownloader->CreateDownloadTask(L"preload", 1, 0);
        EXPECT_TRUE(mDownloader->AddPreloadGroup(id, &group));
        EXPECT_EQ((_dword) IResourceDownloader::_STATE_QUEUED, PollLater(IndexOf(id)).mState);
        // The index is looked up again on each poll, since the id is what identifies the task.
        EXPECT_TRUE(WaitUntil([&] { return PollLater(IndexOf(id)).mState == IResourceDownloader::_STATE_DONE; }));
        return id;
    }
    _dword IndexOf(_dword id) { return mDownloader->GetDownloadTaskIndex(id); }
};

DownloadPreloadGroup Group(_dword type, const wchar_t* name, const std::vector<const wchar_t*>& items)
{
    DownloadPreloadGroup group;
    group.mType = type;
    group.mName = name;
    for (const wchar_t* item : items)
        group.mItems.Append(Tessik::String(item));
    return group;
}

}

TEST_F(ResourceDownloaderPreloadTest, DataGroupsLoadTheirItemsIntoTheCacheThroughTheirSearchPaths)
{
    ::CreateDirectoryW(L"art", nullptr);
    // The file lies only under art, so the bare item name "tex.dds" can be found only while the
    // group's search path is in place.
    WriteFile(L"art\\tex.dds", "texture bytes");
    DownloadPreloadGroup group = Group(0, L"textures", { L"tex.dds", L"missing.dds" });
    group.mSearchPaths.Append(Tessik::String(L"art"));
    // Counted before the task runs, so the check below shows that the worker put the number of
    // paths back.
    const _dword paths = mResources->GetSearchPathNumber();

    CompleteWithGroup(group);

    EXPECT_EQ(paths, mResources->GetSearchPathNumber()) << "the group's search path was removed again";
    EXPECT_EQ(1u, mCache->GetDataNumber()) << "the missing item loads nothing";
    Tessik::ByteBuffer taken;
    // The cache holds the bytes under the item's own name, without the folder where they were
    // found.
    ASSERT_TRUE(mCache->TakeData(L"tex.dds", taken));
    EXPECT_EQ("texture bytes", std::string((const char*) taken.GetData(), taken.GetSize()));
}

TEST_F(ResourceDownloaderPreloadTest, DeviceGroupsCreateTheirItemsThroughTheKindOfTheirType)
{
    struct Case
    {
        // Each case pairs a group type with the device slot that must create its item and the
        // numbers passed to it. For types 1 and 2 a call taking the group's name comes first,
        // which moves the creating call to position 1.
        _dword mType;
        int mCreateSlot;
        bool mBracketTakesTheName;
        std::vector<_dword> mCreateNumbers;
    };
    const Case cases[] = {
        { 1, 41, true, {} },         { 2, 68, true, {} },   { 3, 76, false, { 0 } }, { 4, 79, false, { 0 } },
        { 5, 82, false, { 0, 0 } }, { 6, 88, false, { 0 } }, { 7, 92, false, {} },
    };
    for (const Case& each : cases)
    {
        // A new device per case starts with an empty call list, so positions 0 and 1 always refer
        // to this case.
        StorageTest::TessikRenderDevice device(*mCache);
        const _dword id = CompleteWithGroup(Group(each.mType, L"meshes", { L"mesh.x" }));
        std::vector<int> slots;
        for (const auto& call : device.Calls())
            slots.push_back(call.mSlot);
        const size_t create = each.mBracketTakesTheName ? 1 : 0;
        // Must stop the test on failure, because the lines below index the recorded calls at
        // create.
        ASSERT_LT(create, slots.size()) << each.mType;
        EXPECT_EQ(each.mCreateSlot, slots[create]) << each.mType;
        EXPECT_EQ(L"mesh.x", device.Calls()[create].mName) << each.mType;
        EXPECT_EQ(each.mCreateNumbers, device.Calls()[create].mNumbers) << each.mType;
        if (each.mBracketTakesTheName)
        {
            // The task, and the name it holds, lives until it is released.
            ASSERT_EQ(1u, device.Calls()[0].mNumbers.size());
            // The recorded number is the name's address, so it has to be read before the task is
            // released below.
            EXPECT_EQ(L"meshes", std::wstring((const wchar_t*) device.Calls()[0].mNumbers[0])) << each.mType;
        }
        EXPECT_EQ(1u, mCache->GetObjectNumber()) << each.mType;
        EXPECT_TRUE(mDownloader->ReleaseDownloadTask(id));
        // Empties the cache while this case's device still exists, and lets the next case count
        // its single object from zero.
        mCache->ClearCache(0, 1);
    }
}
