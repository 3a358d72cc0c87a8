// The resource manager as a process singleton: its factory, its publication
// for every module, its release with the other singletons, the foundation's
// seams that call it, and its slots called the way a foreign module calls
// them.
#include "Source/Storage/Manager/ResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/System/Singletons.h"

#include "tests/Storage/Support/CountingResourceManager.h"
#include "tests/Storage/Support/StorageTestSupport.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <string>

using Tessik::IResourceManager;

namespace
{

// Checks which manager object answers a call, whether it was made by the factory, built directly
// or replaced by a counting one. Tests that use the factory end with ReleaseAllSingletons, because
// the manager is shared by the whole process and would otherwise reach the next test. The slot
// numbers used here tie the tests to the order of the interface's virtual methods.
typedef _dword(__thiscall* NoArgumentSlot)(void* self);
typedef void(__thiscall* FlagsSlot)(void* self, _dword flags);
typedef const _char*(__thiscall* NameSlot)(void* self, const _char* name);
typedef _bool(__thiscall* MountSlot)(void* self, const _char* name, const _char* logicName, void* module);

// The object's first pointer leads to its table of virtual methods, and index picks an entry. T
// must match that method's real signature, since the cast checks nothing.
template <typename T>
T Slot(void* object, int index)
{
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<T>(table[index]);
}

class ResourceManagerTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
};

}

TEST_F(ResourceManagerTest, TheFactoryPublishesOneManagerThatReleaseAllDestroysLast)
{
    ASSERT_EQ(nullptr, Tessik::GetResourceManagerSingleton());
    DebugOutputCapture capture;
    IResourceManager* manager = Tessik::CreateResourceManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(manager, Tessik::CreateResourceManager());
    EXPECT_EQ(manager, Tessik::GetResourceManagerSingleton());
    // Still one message after two calls, so the second call returned the existing manager.
    EXPECT_EQ(1u, CountOf(capture, L"[KL] ResourceManager Created\r\n"));
    EXPECT_NE(L"unset", TestSupport::Variable(L"TessikResourceManager"));
    Tessik::ReleaseAllSingletons();
    EXPECT_EQ(1u, CountOf(capture, L"[KL] Releasing ResourceManager ...\r\n"));
    EXPECT_EQ(1u, CountOf(capture, L"[KL] Release ResourceManager Finished\r\n"));
    EXPECT_EQ(nullptr, Tessik::GetResourceManagerSingleton());
}

TEST_F(ResourceManagerTest, TheFoundationsFileFunctionsCountThroughThePublishedManager)
{
    IResourceManager* manager = Tessik::CreateResourceManager();
    mScratch.WriteText(L"counted.txt", "twelve bytes");
    const _dword opens = manager->GetIOOpenNumber(), reads = manager->GetIOReadNumber();
    // The counters are read first and compared as differences. Opens and reads need only grow, but
    // the size must rise by exactly 12, the length of "twelve bytes".
    const _dword bytes = manager->GetIOReadSize();
    Tessik::ByteBuffer buffer;
    ASSERT_TRUE(buffer.LoadFile(PathOf(L"counted.txt").c_str()));
    EXPECT_GT(manager->GetIOOpenNumber(), opens);
    EXPECT_GT(manager->GetIOReadNumber(), reads);
    EXPECT_EQ(bytes + 12, manager->GetIOReadSize());
    EXPECT_EQ(manager->GetIOReadSize(), manager->GetIOReadSizeEx(99));
    Tessik::ReleaseAllSingletons();
}

TEST_F(ResourceManagerTest, TheTraceAsksThePublishedManagerForItsDebugFiles)
{
    // No other step publishes this manager, so constructing it is enough for the trace to find it.
    StorageTest::CountingResourceManager manager;
    Tessik::TraceRegistry::LoadAllLibraryDebugFile();
    EXPECT_EQ(34, manager.LastSlot());
    Tessik::TraceRegistry::FreeAllLibraryDebugFile();
    EXPECT_EQ(35, manager.LastSlot());
}

TEST_F(ResourceManagerTest, SlotsAnswerWhenCalledThroughAPlainTable)
{
    // The cast comes before the change to void*, so the pointer leads to the interface's own
    // table.
    void* object = static_cast<IResourceManager*>(new Tessik::ResourceManager());
    EXPECT_TRUE(Slot<MountSlot>(object, 10)(object, L".exe", L"exe", nullptr));
    // Slot 18 gives 1 after the single mount through slot 10.
    EXPECT_EQ(1u, Slot<NoArgumentSlot>(object, 18)(object));
    EXPECT_EQ(std::wstring(L"a\\b.txt"), Slot<NameSlot>(object, 86)(object, L"A/B.TXT"));
    Slot<NoArgumentSlot>(object, 93)(object);
    EXPECT_EQ(1u, Slot<NoArgumentSlot>(object, 101)(object));
    // Slot 0 is the destructor entry, and flag 1 also frees the memory, so the object must not be
    // used after this.
    Slot<FlagsSlot>(object, 0)(object, 1);
}
