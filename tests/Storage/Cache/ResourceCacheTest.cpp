// The resource cache: keep times and the one-second update, lookups and hits,
// additions over cached objects, releases, clearing by group, data preloads
// and the device preloads through a published render device.
#include "Source/Storage/Cache/ResourceCache.h"
#include "Source/Storage/Cache/ResourceCacheFactory.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/System/Singletons.h"

#include "tests/Storage/Support/ResourceManagerFixture.h"
#include "tests/Storage/Support/TessikRenderDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using Tessik::IResourceCache;
using Tessik::ResourceCache;

namespace
{

// The user pointer and the two numbers of one callback. In the tests below the second number is 1
// when the object is about to leave the cache and 0 when it is released but kept for its keep
// time. The first is 0 for ReleaseObject and for a forced clear, and 1 when the object expires, is
// replaced, is cleared without force or goes with the cache.
typedef std::tuple<void*, _dword, _dword> ReleaseCall;

// What the release callbacks were told, and what the next ones answer.
std::vector<ReleaseCall> gCalls;
// A 0 refuses an unforced ClearCache; ReleaseObject drops an object in spite of it.
int gAnswer = 1;

int Recording(void* user, _dword a, _dword b)
{
    gCalls.push_back(ReleaseCall(user, a, b));
    return gAnswer;
}

// Records like the other callback but answers 0 whatever gAnswer says. It also serves as a filter
// that does not match objects added with Recording.
int Refusing(void* user, _dword a, _dword b)
{
    gCalls.push_back(ReleaseCall(user, a, b));
    return 0;
}

class ResourceCacheTest : public StorageTest::ResourceManagerFixture
{
protected:
    // The cache shares the fixture's manager and that manager's lock. Both belong to the base
    // class, so they outlive the cache. The recorded calls and the answer are globals and have to
    // be reset for each test.
    ResourceCacheTest() : mCache(*mManager, mManager->GetLock())
    {
        gCalls.clear();
        gAnswer = 1;
    }

    void Add(const wchar_t* name, void* user, _dword size = 10)
    {
        mCache.AddObject(name, user, &Recording, size);
    }
    // The default step is one whole second, so the number of times is also the number of seconds
    // that pass.
    void UpdateTimes(int times, _dword elapsed = 1000)
    {
        for (int i = 0; i < times; i++)
            mCache.Update(elapsed);
    }

    // Only the addresses matter, as three distinct user objects. They are declared before the
    // cache so that they outlive it, since its destruction may still call back with them.
    int mA = 0, mB = 0, mC = 0;
    ResourceCache mCache;
};

}

TEST_F(ResourceCacheTest, UpdateCountsWholeSecondsOnly)
{
    mCache.SetObjectKeepTime(1000);
    Add(L"a.png", &mA);
    ASSERT_TRUE(mCache.ReleaseObject(L"a.png", &mA));
    // With a keep time set, the release only notifies the callback with 0 and 0; the object stays
    // cached.
    EXPECT_EQ(std::vector<ReleaseCall>{ ReleaseCall(&mA, 0, 0) }, gCalls);
    // 999 ms are no full second, so nothing expires yet, but they are not lost: the next
    // millisecond completes 1000 and uses up the keep time.
    mCache.Update(999);
    EXPECT_EQ(1u, mCache.GetObjectNumber());
    mCache.Update(1);
    EXPECT_EQ(0u, mCache.GetObjectNumber());
    EXPECT_EQ(ReleaseCall(&mA, 1, 1), gCalls.back());
    EXPECT_EQ(0u, mCache.GetObjectSize());
}

TEST_F(ResourceCacheTest, AReleasedObjectLivesForItsKeepTimeUnlessAQueryPinsIt)
{
    mCache.SetObjectKeepTime(5000);
    Add(L"a.png", &mA);
    Add(L"b.png", &mB);
    mCache.ReleaseObject(L"a.png", nullptr);
    mCache.ReleaseObject(L"b.png", nullptr);
    // Four of the five seconds pass, so both objects are still there.
    UpdateTimes(4);
    EXPECT_EQ(2u, mCache.GetObjectNumber());
    // The lookup pins b.png again and stops its countdown, while a.png runs on and expires with
    // the fifth second.
    EXPECT_EQ(&mB, mCache.QueryObject(L"b.png", nullptr));
    UpdateTimes(1);
    EXPECT_EQ(nullptr, mCache.QueryObject(L"a.png", nullptr));
    EXPECT_EQ(ReleaseCall(&mA, 1, 1), gCalls.back());
    UpdateTimes(20);
    EXPECT_EQ(&mB, mCache.QueryObject(L"b.png", nullptr));
    // Three lookups were made: b.png found, a.png missed after it expired, b.png found again. That
    // is two hits out of three.
    EXPECT_FLOAT_EQ(2.0f / 3.0f, mCache.GetObjectHitRate());
}

TEST_F(ResourceCacheTest, ReleaseWithoutKeepTimeForgetsTheObjectUnlessItsKeepFlagIsSet)
{
    Add(L"a.png", &mA);
    // The flag is taken over when an object is added. a.png was added before this line and is
    // still forgotten at its release, although the flag is set by then.
    mCache.SetObjectKeepFlag(_true);
    Add(L"kept.png", &mB);
    // A user pointer that does not belong to the cached object is refused and the object is left
    // alone; null, as used elsewhere, skips this comparison.
    EXPECT_FALSE(mCache.ReleaseObject(L"a.png", &mB));
    ASSERT_TRUE(mCache.ReleaseObject(L"a.png", &mA));
    ASSERT_TRUE(mCache.ReleaseObject(L"kept.png", &mB));
    // Only a.png reports: it leaves the cache at once, with 0 and 1. Releasing kept.png calls
    // nothing.
    EXPECT_EQ(std::vector<ReleaseCall>{ ReleaseCall(&mA, 0, 1) }, gCalls);
    EXPECT_EQ(1u, mCache.GetObjectNumber());
    EXPECT_EQ(10u, mCache.GetObjectSize());
    // The flag does not pin the object. With a keep time of 0 it goes at the next full second.
    UpdateTimes(1);
    EXPECT_EQ(0u, mCache.GetObjectNumber());
    EXPECT_EQ(ReleaseCall(&mB, 1, 1), gCalls.back());
}

TEST_F(ResourceCacheTest, AddingOverACachedObjectReleasesOnlyAnotherUserObject)
{
    struct Case
    {
        bool mSameUser;
        std::vector<ReleaseCall> mExpected;
    };
    const Case cases[] = {
        { true, {} },
        { false, { ReleaseCall(&mA, 1, 1) } },
    };
    for (const Case& each : cases)
    {
        gCalls.clear();
        Add(L"a.png", &mA, 10);
        mCache.SetObjectKeepTime(5000);
        // The release starts a countdown of five seconds, so the second addition meets an object
        // that is about to expire.
        mCache.ReleaseObject(L"a.png", &mA);
        // Drops the call made by the release itself; what is recorded from here on comes from the
        // replacement.
        gCalls.clear();
        void* next = each.mSameUser ? (void*) &mA : (void*) &mB;
        // The new size takes the place of the old one, so the total is 25 and not 35.
        Add(L"a.png", next, 25);
        EXPECT_EQ(each.mExpected, gCalls) << each.mSameUser;
        EXPECT_EQ(25u, mCache.GetObjectSize());
        // Ten seconds are twice the keep time, so the object survives only if the second addition
        // ended its countdown.
        UpdateTimes(10);
        EXPECT_EQ(next, mCache.QueryObject(L"a.png", nullptr)) << "pinned again";
        // Without a keep time the release empties the cache, so the next case starts clean.
        mCache.SetObjectKeepTime(0);
        mCache.ReleaseObject(L"a.png", nullptr);
    }
}

TEST_F(ResourceCacheTest, ClearCacheReleasesTheObjectsOfTheGroupWhoseCallbacksAgree)
{
    // Like the keep flag, the group is attached to an object when it is added; changing it later
    // does not move objects already cached.
    mCache.SetObjectGroup(3);
    Add(L"agrees.png", &mA);
    mCache.AddObject(L"refuses.png", &mB, &Refusing, 10);
    mCache.SetObjectGroup(1);
    Add(L"other.png", &mC);
    // Without force each callback of group 3 is asked and may refuse. other.png is in group 1 and
    // is not asked at all.
    mCache.ClearCache(3, _false);
    const std::vector<ReleaseCall> asked = { ReleaseCall(&mA, 1, 1), ReleaseCall(&mB, 1, 1) };
    EXPECT_EQ(asked, gCalls);
    EXPECT_EQ(nullptr, mCache.QueryObject(L"agrees.png", nullptr));
    EXPECT_EQ(&mB, mCache.QueryObject(L"refuses.png", nullptr));
    EXPECT_EQ(&mC, mCache.QueryObject(L"other.png", nullptr));
    // The refusing object and the one of the other group remain, at 10 bytes each.
    EXPECT_EQ(20u, mCache.GetObjectSize());
    EXPECT_TRUE(mCache.IsEnabled());

    gCalls.clear();
    // Group 0 takes in all groups. With force the answer no longer counts, so refuses.png goes
    // too.
    mCache.ClearCache(0, _true);
    EXPECT_EQ(2u, gCalls.size());
    EXPECT_EQ(0u, std::get<1>(gCalls[0])) << "forced: the callback is asked with 0";
    EXPECT_EQ(0u, mCache.GetObjectNumber());
    EXPECT_EQ(0u, mCache.GetObjectSize());
}

TEST_F(ResourceCacheTest, AnObjectReleasedByItsOwnCallbackDuringClearCacheLeavesNothingBehind)
{
    // A callback is a plain function and cannot capture, so it reaches the cache through a static
    // pointer.
    static ResourceCache* cache;
    cache = &mCache;
    struct Releasing
    {
        static int Callback(void* user, _dword, _dword b)
        {
            // Releases the other object while ClearCache is still working through the table. The
            // check for 1 limits this to calls about an object that would leave the cache.
            if (b == 1 && user != nullptr)
                cache->ReleaseObject(L"first.png", nullptr);
            return 0;
        }
    };
    mCache.AddObject(L"first.png", &mA, &Recording, 10);
    mCache.AddObject(L"second.png", &mB, &Releasing::Callback, 10);
    // Makes first.png refuse the clear as well, so that it can go only through the release made in
    // the other object's callback.
    gAnswer = 0;
    mCache.ClearCache(0, _false);
    EXPECT_EQ(nullptr, mCache.QueryObject(L"first.png", nullptr));
    EXPECT_EQ(&mB, mCache.QueryObject(L"second.png", nullptr));
    // The entry and its 10 bytes must be subtracted exactly once, although two operations dealt
    // with the same object.
    EXPECT_EQ(1u, mCache.GetObjectNumber());
    EXPECT_EQ(10u, mCache.GetObjectSize());
}

TEST_F(ResourceCacheTest, ACallbackThatReleasesAnotherObjectDuringUpdateLeavesTheTableWhole)
{
    static ResourceCache* cache;
    cache = &mCache;
    struct Releasing
    {
        static int Callback(void* user, _dword a, _dword b)
        {
            gCalls.push_back(ReleaseCall(user, a, b));
            // True on expiry only. The explicit release further down calls back with 0 and must
            // not touch next.png yet.
            if (a == 1)
                cache->ReleaseObject(L"next.png", nullptr);
            return 1;
        }
    };
    mCache.SetObjectKeepTime(1000);
    mCache.AddObject(L"expiring.png", &mA, &Releasing::Callback, 10);
    Add(L"next.png", &mB);
    Add(L"later.png", &mC);
    mCache.ReleaseObject(L"expiring.png", nullptr);
    // The keep time counts at the moment of release. expiring.png was released under 1000 and
    // lasts one more second; next.png, released from the callback under 0, is forgotten at once
    // although it was added under 1000.
    mCache.SetObjectKeepTime(0);
    gCalls.clear();
    UpdateTimes(1);
    // The order shows the nesting: the expiry of the first object, then the release made inside
    // its callback. next.png appears once, so the running update does not handle it again.
    const std::vector<ReleaseCall> released = { ReleaseCall(&mA, 1, 1), ReleaseCall(&mB, 0, 1) };
    EXPECT_EQ(released, gCalls);
    EXPECT_EQ(1u, mCache.GetObjectNumber());
    EXPECT_EQ(&mC, mCache.QueryObject(L"later.png", nullptr));
    EXPECT_EQ(10u, mCache.GetObjectSize());
}

TEST_F(ResourceCacheTest, NamesResolveToLowerCaseRealNamesWithTheirVariantAndSearchPaths)
{
    mManager->AddPathMap(L"texture.png", L"ui\\texture.png");
    Add(L"ui\\texture.png", &mA);
    // The variant prefix is part of the key, so the same path holds two separate objects.
    Add(L"<small>ui\\texture.png", &mB);
    EXPECT_EQ(&mA, mCache.QueryObject(L"UI\\Texture.PNG", nullptr));
    EXPECT_EQ(&mB, mCache.QueryObject(L"<small>ui\\texture.png", nullptr));
    // The path map leads this name to a cached object, but a callback given to the query must be
    // the one the object was added with.
    EXPECT_EQ(nullptr, mCache.QueryObject(L"texture.png", &Refusing)) << "another callback";
    EXPECT_EQ(nullptr, mCache.QueryObject(L"", nullptr));
    mManager->RemovePathMap(L"texture.png");
    // Without the map the bare name matches nothing, until the search path adds its folder in
    // front.
    EXPECT_EQ(nullptr, mCache.QueryObject(L"texture.png", nullptr));
    mManager->AddSearchPath(L"ui");
    EXPECT_EQ(&mA, mCache.QueryObject(L"texture.png", nullptr)) << "found under the search path";
    // While the cache is disabled, lookups answer null even for names that were found just before.
    mCache.Enable(_false);
    EXPECT_EQ(nullptr, mCache.QueryObject(L"texture.png", nullptr));
}

TEST_F(ResourceCacheTest, PreloadedDataIsTakenOnceAndExpiresAfterItsKeepTime)
{
    // Before any lookup both rates are 0, so there is no division by a count of zero.
    EXPECT_EQ(0.0f, mCache.GetDataHitRate());
    EXPECT_EQ(0.0f, mCache.GetObjectHitRate());
    Put(L"level.dat", "level bytes");
    EXPECT_FALSE(mCache.PreloadData(L""));
    EXPECT_FALSE(mCache.PreloadData(L"missing.dat"));
    ASSERT_TRUE(mCache.PreloadData(L"level.dat"));
    // "level bytes" has 11 characters.
    EXPECT_EQ(11u, mCache.GetDataSize());
    Tessik::ByteBuffer taken;
    ASSERT_TRUE(mCache.TakeData(L"LEVEL.DAT", taken));
    EXPECT_EQ("level bytes", std::string((const char*) taken.GetData(), taken.GetSize()));
    // Taking removes the entry, so the same data is handed out once only and its size is
    // subtracted.
    EXPECT_FALSE(mCache.TakeData(L"level.dat", taken));
    EXPECT_EQ(0u, mCache.GetDataSize());

    mCache.SetDataKeepTime(2000);
    ASSERT_TRUE(mCache.AddData(L"copy.dat", taken));
    ASSERT_TRUE(mCache.PreloadData(L"level.dat"));
    EXPECT_FALSE(mCache.TakeData(L"other.dat", taken));
    EXPECT_FLOAT_EQ(1.0f / 2.0f, mCache.GetDataHitRate());
    // copy.dat and level.dat have now used one of their two seconds.
    UpdateTimes(1);
    // Preloading what is already cached succeeds and starts the two seconds of level.dat again.
    // The next second therefore removes copy.dat alone, and the one after it removes level.dat.
    ASSERT_TRUE(mCache.PreloadData(L"level.dat")) << "cached: its keep time starts again";
    UpdateTimes(1);
    EXPECT_EQ(1u, mCache.GetDataNumber());
    UpdateTimes(1);
    EXPECT_EQ(0u, mCache.GetDataNumber());
    EXPECT_EQ(0u, mCache.GetDataSize());
}

TEST_F(ResourceCacheTest, DevicePreloadsAnswerZeroWithoutAPublishedDevice)
{
    typedef _bool (IResourceCache::*Preload)(const _char*, _dword);
    // All seven share one signature, so a table of member pointers can run the same check on each.
    const Preload preloads[] = {
        &IResourceCache::PreloadDeviceResource1, &IResourceCache::PreloadDeviceResource2,
        &IResourceCache::PreloadDeviceResource3, &IResourceCache::PreloadDeviceResource4,
        &IResourceCache::PreloadDeviceResource5, &IResourceCache::PreloadDeviceResource6,
        &IResourceCache::PreloadDeviceResource7,
    };
    for (Preload preload : preloads)
        EXPECT_FALSE((mCache.*preload)(L"mesh.x", 7));
    EXPECT_EQ(0u, mCache.GetObjectNumber());
}

TEST_F(ResourceCacheTest, DevicePreloadsCreateAndReleaseThroughTheDeviceIntoAPinnedObject)
{
    typedef _bool (IResourceCache::*Preload)(const _char*, _dword);
    struct Case
    {
        Preload mPreload;
        // The device methods expected to be called, by slot number and in order. Four entries mean
        // an opening call, the creation, the release and a closing call; two mean creation and
        // release only.
        std::vector<int> mSlots;
        // The numbers that the creating call should receive. The argument 7 shows up in the fourth
        // and fifth case only.
        std::vector<_dword> mCreateNumbers;
    };
    const Case cases[] = {
        { &IResourceCache::PreloadDeviceResource1, { 15, 41, 47, 16 }, {} },
        { &IResourceCache::PreloadDeviceResource2, { 15, 68, 72, 16 }, {} },
        { &IResourceCache::PreloadDeviceResource3, { 76, 78 }, { 0 } },
        { &IResourceCache::PreloadDeviceResource4, { 79, 81 }, { 7 } },
        { &IResourceCache::PreloadDeviceResource5, { 82, 87 }, { 0, 7 } },
        { &IResourceCache::PreloadDeviceResource6, { 88, 91 }, { 0 } },
        { &IResourceCache::PreloadDeviceResource7, { 92, 95 }, {} },
    };
    for (const Case& each : cases)
    {
        StorageTest::TessikRenderDevice device(mCache);
        // With a keep time of 0 the release made inside the preload would normally forget the
        // object at once, so this is the setting under which keeping it is hardest.
        mCache.SetObjectKeepTime(0);
        ASSERT_TRUE((mCache.*each.mPreload)(L"Mesh.X", 7)) << each.mSlots[0];
        std::vector<int> slots;
        for (const auto& call : device.Calls())
            slots.push_back(call.mSlot);
        EXPECT_EQ(each.mSlots, slots);
        // The creation comes second where an opening call precedes it and first otherwise.
        const auto& create = device.Calls()[each.mSlots.size() == 4 ? 1 : 0];
        // The device gets the name as the caller wrote it, while the cache finds the object under
        // the lowercased one.
        EXPECT_EQ(L"Mesh.X", create.mName);
        EXPECT_EQ(each.mCreateNumbers, create.mNumbers);
        if (each.mSlots.size() == 4)
        {
            EXPECT_EQ(std::vector<_dword>{ 7 }, device.Calls()[0].mNumbers) << "the bracket takes the argument";
        }
        EXPECT_EQ(0, mCache.GetObjectKeepTime()) << "the keep time is restored";
        // A hundred seconds without a keep time would remove an object that was merely waiting to
        // expire.
        UpdateTimes(100);
        EXPECT_NE(nullptr, mCache.QueryObject(L"mesh.x", nullptr)) << "kept, pinned";
        // One ordinary release is enough to drop the object, which also empties the cache for the
        // next case.
        mCache.ReleaseObject(L"mesh.x", nullptr);
        EXPECT_EQ(0u, mCache.GetObjectNumber());
    }
    StorageTest::TessikRenderDevice empty(mCache);
    // The device now fails to create, so the preload answers false. Slot 47 is left out, since
    // there is no object to release, but 16 is still called to match 15.
    empty.SetMakesObjects(false);
    EXPECT_FALSE(mCache.PreloadDeviceResource1(L"mesh.x", 7));
    std::vector<int> slots;
    for (const auto& call : empty.Calls())
        slots.push_back(call.mSlot);
    EXPECT_EQ((std::vector<int>{ 15, 41, 16 }), slots) << "nothing to release; the bracket closes all the same";
}

TEST(ResourceCacheFactoryTest, TheFactoryPublishesOneCacheOverThePublishedManager)
{
    // This test runs without the fixture and needs a clean start: if a cache were already
    // published, the factory would just return that one.
    ASSERT_EQ(nullptr, Tessik::GetResourceCacheSingleton());
    IResourceCache* cache = Tessik::CreateResourceCache();
    ASSERT_NE(nullptr, cache);
    // A second call gives back the published cache and does not make another.
    EXPECT_EQ(cache, Tessik::CreateResourceCache());
    EXPECT_EQ(cache, Tessik::GetResourceCacheSingleton());
    // Nothing here created a manager or a lock, so the factory must have provided both along with
    // the cache.
    EXPECT_NE(nullptr, Tessik::GetResourceManagerSingleton());
    EXPECT_NE(nullptr, Tessik::GetOwnStorageLock());
    int user = 0;
    cache->AddObject(L"a.png", &user, &Recording, 1);
    // No fixture constructor clears the list for this test.
    gCalls.clear();
    // The object is still cached here, so the cache has to release it on its way out, with 1 and
    // 1. The user variable is alive until after this call, as the callback gets its address.
    Tessik::ReleaseAllSingletons();
    EXPECT_EQ(std::vector<ReleaseCall>{ ReleaseCall(&user, 1, 1) }, gCalls) << "released with the cache";
    EXPECT_EQ(nullptr, Tessik::GetResourceCacheSingleton());
    EXPECT_EQ(nullptr, Tessik::GetOwnStorageLock());
}

TEST_F(ResourceCacheTest, SlotsSitWhereTheContractPutsThem)
{
    // Function types for calling a virtual method through its table entry. The object is passed
    // explicitly as the first parameter, and __thiscall has to match the convention of the methods
    // or the calls would corrupt the stack.
    typedef _dword(__thiscall * NoArgumentSlot)(void* self);
    typedef void(__thiscall * OneArgumentSlot)(void* self, _dword argument);
    typedef void(__thiscall * AddSlot)(void* self, const _char* name, void* user, IResourceCache::ReleaseCallback,
                                       _dword size);
    typedef void*(__thiscall * QuerySlot)(void* self, const _char* name, IResourceCache::ReleaseCallback filter);
    void* object = static_cast<IResourceCache*>(&mCache);
    // The object begins with a pointer to its table of virtual methods. Calling by index catches a
    // method that was moved or inserted in the interface, which calls by name would compile
    // straight through.
    void** table = *static_cast<void***>(object);
    reinterpret_cast<AddSlot>(table[3])(object, L"slot.png", &mA, &Recording, 9);
    EXPECT_EQ(&mA, reinterpret_cast<QuerySlot>(table[2])(object, L"slot.png", nullptr));
    // Slot 20 stores and slot 21 reads back the same value, while slot 22 next to them is
    // unaffected and still answers 0.
    reinterpret_cast<OneArgumentSlot>(table[20])(object, 1234);
    EXPECT_EQ(1234u, reinterpret_cast<NoArgumentSlot>(table[21])(object));
    EXPECT_EQ(0u, reinterpret_cast<NoArgumentSlot>(table[22])(object));
    EXPECT_EQ(60000u, reinterpret_cast<NoArgumentSlot>(table[25])(object));
    // One object of size 9 was added through slot 3, so slot 26 must give the count of 1 and slot
    // 27 the size of 9.
    EXPECT_EQ(1u, reinterpret_cast<NoArgumentSlot>(table[26])(object));
    EXPECT_EQ(9u, reinterpret_cast<NoArgumentSlot>(table[27])(object));
    // The value set through slot 34 is read back through slot 35.
    reinterpret_cast<OneArgumentSlot>(table[34])(object, 1);
    EXPECT_EQ(1u, reinterpret_cast<NoArgumentSlot>(table[35])(object));
    EXPECT_EQ(1u, reinterpret_cast<NoArgumentSlot>(table[33])(object));
}
