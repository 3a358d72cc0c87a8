// The slot order of the storage interfaces, called the way a module of the
// other compiler calls them: through a plain table of thiscall pointers.
#include "Source/Storage/Archives/MemStream.h"
#include "Source/Storage/Faces/IDataArchive.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Pack/PackArchive.h"

#include "Source/Common/Hashing/MD5.h"

#include "tests/Storage/Support/CountingResourceManager.h"
#include "tests/Storage/Support/StorageTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// The callee removes the stack arguments of a thiscall method on x86, so a slot called through a
// type with the wrong argument count would leave the stack unbalanced. That is why each shape of
// method has a type of its own.
typedef _dword(__thiscall* NoArgumentSlot)(void* self);
typedef _dword(__thiscall* OneArgumentSlot)(void* self, _dword argument);
typedef _dword(__thiscall* ReadAtSlot)(void* self, void* buffer, _dword n, _dword offset);
typedef _dword(__thiscall* SearchSlot)(void* self, const _char* name, _dword* size, Tessik::MD5Code* checksum);

template <typename T>
T Slot(void* object, int index)
{
    // The first word of an object with virtual methods points to its table. The object must
    // therefore be passed as a pointer to the interface under test, which the static_cast in each
    // test provides; the index is not checked.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<T>(table[index]);
}

class InterfaceLayoutTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
};

}

TEST_F(InterfaceLayoutTest, ResourceManagerSlotsSitWhereTheContractPutsThem)
{
    StorageTest::CountingResourceManager manager;
    void* object = static_cast<Tessik::IResourceManager*>(&manager);
    // The entries sample the table from its start to slot 106. A method added or dropped in
    // between shifts those behind it, and the next entry then reports another number.
    const struct
    {
        int slot;
        bool withArgument;
    } calls[] = { { 0, true }, { 1, true }, { 17, false }, { 23, false }, { 47, false }, { 72, false },
                  { 88, false }, { 93, false }, { 101, false }, { 105, false }, { 106, true } };
    for (const auto& call : calls)
    {
        if (call.withArgument)
            Slot<OneArgumentSlot>(object, call.slot)(object, 0);
        else
            Slot<NoArgumentSlot>(object, call.slot)(object);
        EXPECT_EQ(call.slot, manager.LastSlot());
    }
    // Slot 94 also shows that an argument and a result cross the call intact: 1234 goes in, is
    // recorded and comes back.
    EXPECT_EQ(1234u, Slot<OneArgumentSlot>(object, 94)(object, 1234));
    EXPECT_EQ(94, manager.LastSlot());
    EXPECT_EQ(1234u, manager.mReadBytes);
    // Callers built separately hold these results as plain numbers, so the values are as fixed as
    // the slots.
    EXPECT_EQ(0u, Tessik::IResourceManager::_ASYNC_PENDING);
    EXPECT_EQ(1u, Tessik::IResourceManager::_ASYNC_DONE_TRUE);
    EXPECT_EQ(2u, Tessik::IResourceManager::_ASYNC_DONE_FALSE);
}

TEST_F(InterfaceLayoutTest, StreamSlotsReadThroughTheTable)
{
    static const char kData[] = "0123456789";
    // The stream is made with new because slot 0, called with 1 at the end, frees it.
    Tessik::MemStream* stream = new Tessik::MemStream(nullptr, nullptr, L"n", (void*) kData, 10, _false);
    void* object = static_cast<Tessik::IDataStream*>(stream);
    EXPECT_EQ(4u, Slot<NoArgumentSlot>(object, 1)(object));
    EXPECT_EQ(10u, Slot<NoArgumentSlot>(object, 5)(object));
    char buffer[3] = {};
    // Three bytes from offset 4 of the ten digits are 4, 5 and 6; the call answers 1 for success,
    // not the byte count.
    EXPECT_EQ(1u, Slot<ReadAtSlot>(object, 8)(object, buffer, 3, 4));
    EXPECT_EQ(std::string("456"), std::string(buffer, 3));
    EXPECT_EQ(1u, Slot<OneArgumentSlot>(object, 11)(object, 7));
    // Slot 6 gives back the position 7 that slot 11 has just set.
    EXPECT_EQ(7u, Slot<NoArgumentSlot>(object, 6)(object));
    EXPECT_EQ(0u, Slot<NoArgumentSlot>(object, 12)(object));
    // Slot 0 with flags 1 destroys and frees, as the other compiler's delete does.
    Slot<OneArgumentSlot>(object, 0)(object, 1);
}

TEST_F(InterfaceLayoutTest, ArchiveSlotsAnswerThroughTheTable)
{
    Tessik::PackArchive* pack = new Tessik::PackArchive(mLock, nullptr);
    ASSERT_TRUE(pack->CreateArchive(PathOf(L"layout.qlp").c_str(), L"Logic"));
    ASSERT_TRUE(pack->WriteResource(L"x", "abc", 3, nullptr, nullptr));
    void* object = static_cast<Tessik::IDataArchive*>(pack);
    // The name was given as Logic and comes back in lower case. The pointer travels in a _dword,
    // which works only where pointers are 32 bits wide.
    EXPECT_STREQ(L"logic", reinterpret_cast<const _char*>(Slot<NoArgumentSlot>(object, 2)(object)));
    EXPECT_EQ(1u, Slot<NoArgumentSlot>(object, 3)(object));
    EXPECT_EQ(1u, Slot<NoArgumentSlot>(object, 4)(object));
    _dword size = 0;
    // The null checksum shows that a caller may ask for the size alone.
    EXPECT_EQ(1u, Slot<SearchSlot>(object, 8)(object, L"x", &size, nullptr));
    EXPECT_EQ(3u, size);
    Slot<OneArgumentSlot>(object, 0)(object, 1);
}
