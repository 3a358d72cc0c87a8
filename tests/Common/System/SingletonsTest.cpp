// The release of all engine singletons: the fixed order, the exact pairs of
// trace lines, and absent or misbehaving objects.
#include "Source/Common/System/Registry.h"
#include "Source/Common/System/Singletons.h"

#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::ISingletonObject;
using Tessik::SingletonProxy;

namespace
{

struct Slot
{
    const wchar_t* mName;
    // The lambdas capture nothing and cast their result to void*, so getters of different return
    // types fit one plain function pointer.
    void* (*mGetter)();
};

// Every name the release step knows, with the getter that makes this module's
// proxy of it.
const Slot sSlots[] = {
    { L"TessikNetworkManager", [] { return (void*) Tessik::GetNetworkManagerSingleton(); } },
    { L"TessikResourceManager", [] { return (void*) Tessik::GetResourceManagerSingleton(); } },
    { L"TessikResourceCache", [] { return (void*) Tessik::GetResourceCacheSingleton(); } },
    { L"TessikResourceDownloader", [] { return (void*) Tessik::GetResourceDownloaderSingleton(); } },
    { L"TessikResourceReplacer", [] { return (void*) Tessik::GetResourceReplacerSingleton(); } },
    { L"TessikRenderDevice", [] { return (void*) Tessik::GetRenderDeviceSingleton(); } },
    { L"TessikSoundDevice", [] { return (void*) Tessik::GetSoundDeviceSingleton(); } },
    { L"TessikDatabaseManager", [] { return (void*) Tessik::GetDatabaseManagerSingleton(); } },
    { L"TessikNewGUIManager", [] { return (void*) Tessik::GetNewGUIManagerSingleton(); } },
};

// Names are compared by content. An unknown name marks the test as failed but does not stop it, so
// the first slot is returned to keep the reference valid.
const Slot& SlotOf(const std::wstring& name)
{
    for (const Slot& slot : sSlots)
        if (name == slot.mName)
            return slot;
    ADD_FAILURE() << "no getter for the name";
    return sSlots[0];
}

// A published object that, like the engine's singletons, clears its registry
// entry when it is destroyed (unless told not to), and notes its destruction.
class FakeSingleton final : public ISingletonObject
{
public:
    // Objects of this class must come from new, because DeleteSingleton may delete them. The list
    // must outlive them, so each test declares it first.
    FakeSingleton(const wchar_t* name, std::vector<std::wstring>& destroyed, bool clearsEntry = true)
        : mName(name), mDestroyed(destroyed), mClearsEntry(clearsEntry)
    {
        // The getter runs first so that this module has a proxy of the name when the object is
        // published.
        SlotOf(name).mGetter();
        SingletonProxy::SetSingleton(this, name);
    }

    void DeleteSingleton(_dword flags) override
    {
        // The name is noted and the entry cleared while the object still exists. Bit 0 of the
        // flags asks for the memory to be freed as well, and after that no member may be touched.
        mDestroyed.push_back(mName);
        if (mClearsEntry)
            SingletonProxy::SetSingleton(nullptr, mName);
        if (flags & 1)
            delete this;
    }

private:
    const wchar_t* mName;
    std::vector<std::wstring>& mDestroyed;
    // False plays an object that leaves its entry in place, so the release step has to clear it.
    bool mClearsEntry;
};

// The release lines among the captured debugger output.
std::vector<std::wstring> ReleaseLines(const DebugOutputCapture& capture)
{
    std::vector<std::wstring> lines;
    // Both prefixes are 12 characters long and part at the last one: "Releasi" catches the line
    // before a release, "Release" the one after it. Other debugger output is left out.
    for (const std::wstring& text : capture.Texts())
        if (text.compare(0, 12, L"[KL] Releasi") == 0 || text.compare(0, 12, L"[KL] Release") == 0)
            lines.push_back(text);
    return lines;
}

}

TEST(ReleaseAllSingletons, TheFourEngineSingletonsGoInTheirOrderEachBetweenItsTwoLines)
{
    std::vector<std::wstring> destroyed;
    // Published in another order than the expected one, so the release order cannot simply follow
    // the order of publishing.
    new FakeSingleton(L"TessikResourceManager", destroyed);
    new FakeSingleton(L"TessikResourceCache", destroyed);
    new FakeSingleton(L"TessikNetworkManager", destroyed);
    new FakeSingleton(L"TessikResourceDownloader", destroyed);

    // Capturing starts after the objects are published, so the list holds what the release itself
    // prints.
    DebugOutputCapture capture;
    Tessik::ReleaseAllSingletons();

    const std::vector<std::wstring> expected = {
        L"[KL] Releasing NetworkManager ...\r\n",      L"[KL] Release NetworkManager Finished\r\n",
        L"[KL] Releasing ResourceDownloader ...\r\n",  L"[KL] Release ResourceDownloader Finished\r\n",
        L"[KL] Releasing ResourceCache ...\r\n",       L"[KL] Release ResourceCache Finished\r\n",
        L"[KL] Releasing ResourceManager ...\r\n",     L"[KL] Release ResourceManager Finished\r\n",
    };
    EXPECT_EQ(expected, ReleaseLines(capture));
    // The trace lines alone would not prove that the objects were called. This list is filled by
    // DeleteSingleton itself and must show the same order, with the resource manager last.
    const std::vector<std::wstring> order = {
        L"TessikNetworkManager", L"TessikResourceDownloader", L"TessikResourceCache", L"TessikResourceManager",
    };
    EXPECT_EQ(order, destroyed);
    EXPECT_EQ(nullptr, (void*) Tessik::GetResourceManagerSingleton());
    EXPECT_EQ(nullptr, (void*) Tessik::GetNetworkManagerSingleton());
}

TEST(ReleaseAllSingletons, EveryPublishedObjectOfAnyModuleIsReleasedWithItsExactLines)
{
    std::vector<std::wstring> destroyed;
    // The table starts with the network manager while the release starts with the database
    // manager, so table order would fail the comparison too.
    for (const Slot& slot : sSlots)
        new FakeSingleton(slot.mName, destroyed);

    DebugOutputCapture capture;
    Tessik::ReleaseAllSingletons();

    // The texts must match to the character. The SoundDevice line has a blank between the dots and
    // the line end, which the other lines do not have.
    const std::vector<std::wstring> expected = {
        L"[KL] Releasing DatabaseManager ...\r\n",     L"[KL] Release DatabaseManager Finished\r\n",
        L"[KL] Releasing NetworkManager ...\r\n",      L"[KL] Release NetworkManager Finished\r\n",
        L"[KL] Releasing ResourceReplacer ...\r\n",    L"[KL] Release ResourceReplacer Finished\r\n",
        L"[KL] Releasing ResourceDownloader ...\r\n",  L"[KL] Release ResourceDownloader Finished\r\n",
        L"[KL] Releasing NewGUIManager ...\r\n",       L"[KL] Release NewGUIManager Finished\r\n",
        L"[KL] Releasing ResourceCache ...\r\n",       L"[KL] Release ResourceCache Finished\r\n",
        L"[KL] Releasing RenderDevice ...\r\n",        L"[KL] Release RenderDevice Finished\r\n",
        L"[KL] Releasing SoundDevice ... \r\n",        L"[KL] Release SoundDevice Finished\r\n",
        L"[KL] Releasing ResourceManager ...\r\n",     L"[KL] Release ResourceManager Finished\r\n",
    };
    EXPECT_EQ(expected, ReleaseLines(capture));
    for (const Slot& slot : sSlots)
        EXPECT_EQ(nullptr, slot.mGetter()) << slot.mName;
}

// None of the names has an object here, so each must be passed over without either of its two
// lines.
TEST(ReleaseAllSingletons, NothingPublishedPrintsNothing)
{
    DebugOutputCapture capture;
    Tessik::ReleaseAllSingletons();
    EXPECT_TRUE(ReleaseLines(capture).empty());
}

TEST(ReleaseAllSingletons, AnObjectThatKeepsItsEntryIsNotReleasedTwice)
{
    std::vector<std::wstring> destroyed;
    new FakeSingleton(L"TessikResourceCache", destroyed, false);

    Tessik::ReleaseAllSingletons();
    // The object did not clear its entry. Had the first call left it there, this one would reach
    // the same object again and add a second name to the list.
    Tessik::ReleaseAllSingletons();

    EXPECT_EQ(std::vector<std::wstring>{ L"TessikResourceCache" }, destroyed);
    EXPECT_EQ(nullptr, (void*) Tessik::GetResourceCacheSingleton());
}
