// The named-object registry: variables and the prefix rule, proxies of several
// modules in one chain, and variables that do not point at a chain of this
// process (inherited from a parent, damaged).
#include "Source/Common/System/Registry.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"

#include "tests/Support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <new>
#include <string>

using Tessik::SingletonProxy;

using TestSupport::ScopedVariable;
using TestSupport::Variable;

namespace
{

const wchar_t* const _FIXTURE_NAME = L"TessikRegistryFixture";

// Gives eight lower-case digits with leading zeros, such as "0012ff40" for 0x12ff40. The tests
// compare this text with the variable character by character, so case and padding matter.
std::wstring Hex(const void* address)
{
    wchar_t text[16];
    Tessik::StringFormatter::FormatBuffer(text, 16, L"%.8x", (unsigned int) (UINT_PTR) address);
    return text;
}

// A record laid out like a proxy, for chains that no proxy made.
struct FakeProxy
{
    // The fields must stand in the proxy's own order, because the registry code reads and writes
    // these records as if they were proxies.
    const wchar_t* mName;
    void* mObject;
    FakeProxy* mNext;
};

// The check compares sizes, so a change in the order of the proxy's fields has to be carried over
// to FakeProxy by hand.
static_assert(sizeof(FakeProxy) == sizeof(SingletonProxy), "a fake proxy has the proxy's layout");

}

TEST(RegistryVariables, ValuesAreReadAsHexadecimalAndMissingOrEmptyGiveNothing)
{
    struct Case
    {
        const wchar_t* mText;
        bool mFound;
        unsigned int mValue;
    };
    const Case cases[] = {
        { nullptr, false, 0 },
        { L"", false, 0 },
        { L"00000000", true, 0 },
        { L"0badf00d", true, 0x0badf00d },
        { L"ABCDEF12", true, 0xabcdef12 },
    };
    for (const Case& each : cases)
    {
        ScopedVariable variable(_FIXTURE_NAME, each.mText);
        // The odd start value makes the "00000000" case meaningful: the zero must really be
        // written, and cannot be left over from the initialisation.
        _dword value = 0x5a5a5a5a;
        EXPECT_EQ(each.mFound, Tessik::GetEnvironmentValue(_FIXTURE_NAME, value) != 0)
            << (each.mText ? each.mText : L"(unset)");
        if (each.mFound)
        {
            EXPECT_EQ(each.mValue, value);
        }
    }
}

TEST(RegistryVariables, ThePrefixPutsItsValueAndAnUnderscoreInFrontOfEveryName)
{
    // With the prefix "A" the name TessikResourceManager becomes A_TessikResourceManager. The
    // other variables start unset, so whatever is found in them later was put there by the calls
    // below.
    ScopedVariable prefix(L"TessikPrefix", L"A");
    ScopedVariable prefixed(L"A_TessikResourceManager", nullptr);
    ScopedVariable plain(L"TessikResourceManager", nullptr);
    ScopedVariable prefixedFixture(L"A_TessikRegistryFixture", nullptr);

    ASSERT_TRUE(Tessik::SetEnvironmentValue(L"TessikResourceManager", L"00001234"));
    EXPECT_EQ(L"00001234", Variable(L"A_TessikResourceManager"));
    EXPECT_EQ(L"unset", Variable(L"TessikResourceManager"));
    _dword value = 0;
    ASSERT_TRUE(Tessik::GetEnvironmentValue(L"TessikResourceManager", value));
    EXPECT_EQ(0x1234u, value);

    // A proxy registers itself under the same prefix rule, although it is given the plain name.
    SingletonProxy proxy(_FIXTURE_NAME);
    EXPECT_EQ(Hex(&proxy), Variable(L"A_TessikRegistryFixture"));
}

// Two modules with their own copy of the foundation, as the game library is.
class RegistryModules : public ::testing::Test
{
protected:
    typedef void* (*GetFunction)();
    typedef int (*PublishFunction)(void*);

    struct Module
    {
        HMODULE mHandle;
        GetFunction mGetResourceManager;
        PublishFunction mPublishResourceManager;
        // Makes the module's proxy of the fixture name and returns its address, which the tests
        // compare with the variable.
        GetFunction mJoinFixture;
        GetFunction mFixtureObject;
    };

    void SetUp() override
    {
        // Held by pointer, since its end has to come at a chosen point in TearDown, after the
        // modules are gone.
        mFixtureVariable = new ScopedVariable(_FIXTURE_NAME, nullptr);
        ASSERT_TRUE(Load(L"RegistryModuleA.dll", mA));
        ASSERT_TRUE(Load(L"RegistryModuleB.dll", mB));
    }

    // The order matters. The published object may be a local of a test body that has already
    // ended, so it is withdrawn first. The modules go next, and their exit code may still write
    // the fixture variable, so its old value comes back last.
    void TearDown() override
    {
        Tessik::SingletonProxy::SetSingleton(nullptr, L"TessikResourceManager");
        Unload(mA);
        Unload(mB);
        delete mFixtureVariable;
    }

    // Fails when the library or one of the four exports is missing. The handle is stored before
    // the exports are looked up, so TearDown frees a library even after a failed Load.
    static bool Load(const wchar_t* name, Module& module)
    {
        const Tessik::String path = Tessik::System::GetProcessDir() + L"\\" + name;
        module.mHandle = ::LoadLibraryW(path);
        if (module.mHandle == nullptr)
            return false;
        module.mGetResourceManager = (GetFunction) (void*) ::GetProcAddress(module.mHandle, "RegistryModuleGetResourceManager");
        module.mPublishResourceManager =
            (PublishFunction) (void*) ::GetProcAddress(module.mHandle, "RegistryModulePublishResourceManager");
        module.mJoinFixture = (GetFunction) (void*) ::GetProcAddress(module.mHandle, "RegistryModuleJoinFixture");
        module.mFixtureObject = (GetFunction) (void*) ::GetProcAddress(module.mHandle, "RegistryModuleFixtureObject");
        return module.mGetResourceManager && module.mPublishResourceManager && module.mJoinFixture &&
               module.mFixtureObject;
    }

    // Unloading a module runs its exit code, which removes its proxies.
    static void Unload(Module& module)
    {
        if (module.mHandle != nullptr)
            ::FreeLibrary(module.mHandle);
        // The null handle makes a second call do nothing. Tests that unload a module themselves
        // rely on this, as TearDown unloads both again.
        module.mHandle = nullptr;
    }

    Module mA = {};
    Module mB = {};
    ScopedVariable* mFixtureVariable = nullptr;
};

TEST_F(RegistryModules, AnObjectPublishedInOneModuleIsSeenByEveryModuleAndClearedForAll)
{
    int object = 0;
    // Besides checking that nothing is published yet, the getter makes this module's proxy of the
    // name.
    EXPECT_EQ(nullptr, (void*) Tessik::GetResourceManagerSingleton());
    ASSERT_TRUE(SingletonProxy::SetSingleton(&object, L"TessikResourceManager"));

    EXPECT_EQ(&object, mA.mGetResourceManager());
    EXPECT_EQ(&object, mB.mGetResourceManager());

    // The object was published by the test program and is withdrawn by module B, so clearing is
    // not tied to the module that published.
    EXPECT_TRUE(mB.mPublishResourceManager(nullptr));
    EXPECT_EQ(nullptr, (void*) Tessik::GetResourceManagerSingleton());
    EXPECT_EQ(nullptr, mA.mGetResourceManager());
}

TEST_F(RegistryModules, AModuleThatJoinsLaterSeesThePublishedObjectAtOnce)
{
    int object = 0;
    SingletonProxy first(_FIXTURE_NAME);
    ASSERT_TRUE(SingletonProxy::SetSingleton(&object, _FIXTURE_NAME));

    // The module joins after the object was published, and no further SetSingleton call follows,
    // so its proxy must take the object from the chain as it joins.
    mA.mJoinFixture();
    EXPECT_EQ(&object, mA.mFixtureObject());

    SingletonProxy::SetSingleton(nullptr, _FIXTURE_NAME);
    EXPECT_EQ(nullptr, mA.mFixtureObject());
    EXPECT_EQ(nullptr, first.GetPublished());
    Unload(mA);
}

TEST_F(RegistryModules, DestroyingTheHeadMovesTheVariableToTheNextProxyAndFinallyToZeros)
{
    void* head = mA.mJoinFixture();
    EXPECT_EQ(Hex(head), Variable(_FIXTURE_NAME));
    {
        SingletonProxy local(_FIXTURE_NAME);
        // A new proxy goes in directly behind the head. The chain is head, local after the first
        // join and head, second, local after this one, which is why the variable names second once
        // module A is gone.
        void* second = mB.mJoinFixture();
        EXPECT_EQ(Hex(head), Variable(_FIXTURE_NAME));

        Unload(mA);
        EXPECT_EQ(Hex(second), Variable(_FIXTURE_NAME));
    }
    // The local proxy left from the middle of the chain.
    int object = 0;
    ASSERT_TRUE(SingletonProxy::SetSingleton(&object, _FIXTURE_NAME));
    EXPECT_EQ(&object, mB.mFixtureObject());

    Unload(mB);
    // The last proxy leaves zeros behind and does not remove the variable. A later reader finds
    // the value 0, which stands for no chain.
    EXPECT_EQ(L"00000000", Variable(_FIXTURE_NAME));
}

TEST(RegistryInheritedValues, AVariableThatPointsAtNoProxyOfThisProcessStartsANewChain)
{
    static const wchar_t readOnly[] = L"TessikRegistryFixture";
    FakeProxy otherName = { L"TessikSomethingElse", nullptr, nullptr };
    FakeProxy noName = { nullptr, nullptr, nullptr };
    // The constructor must check the address before it reads through it, as the first two values
    // would otherwise crash the program. The last two can be read and have to be refused by their
    // name field.
    const std::wstring cases[] = {
        L"00001000",        // nothing is mapped there
        L"ffff0000",        // kernel memory of a 32-bit process
        Hex(readOnly),      // readable, but no proxy can live there
        Hex(&otherName),    // a proxy of another name
        Hex(&noName),       // a record without a name
    };
    for (const std::wstring& value : cases)
    {
        ScopedVariable variable(_FIXTURE_NAME, value.c_str());
        {
            SingletonProxy proxy(_FIXTURE_NAME);
            EXPECT_EQ(nullptr, proxy.GetPublished()) << value;
            EXPECT_EQ(Hex(&proxy), Variable(_FIXTURE_NAME)) << value;
        }
        EXPECT_EQ(L"00000000", Variable(_FIXTURE_NAME)) << value;
    }
    // Still null, so no new proxy was linked in behind a record that had been refused.
    EXPECT_EQ(nullptr, otherName.mNext);
    EXPECT_EQ(nullptr, noName.mNext);
}

TEST(RegistryInheritedValues, AVariableThatPointsAtTheNewProxyItselfIsNoChain)
{
    // Raw storage fixes the address before the proxy exists, so the variable can point at it in
    // advance. Taken for a chain, the proxy would become its own neighbour.
    alignas(SingletonProxy) unsigned char storage[sizeof(SingletonProxy)];
    ScopedVariable variable(_FIXTURE_NAME, Hex(storage).c_str());

    SingletonProxy* proxy = new (storage) SingletonProxy(_FIXTURE_NAME);
    EXPECT_EQ(Hex(proxy), Variable(_FIXTURE_NAME));
    {
        // Joins behind the first proxy and leaves at the end of this block, so that the first is
        // the last one left when it is destroyed by hand below.
        SingletonProxy other(_FIXTURE_NAME);
        int object = 0;
        ASSERT_TRUE(SingletonProxy::SetSingleton(&object, _FIXTURE_NAME));
        EXPECT_EQ(&object, proxy->GetPublished());
        EXPECT_EQ(&object, other.GetPublished());
    }
    proxy->~SingletonProxy();
    EXPECT_EQ(L"00000000", Variable(_FIXTURE_NAME));
}

TEST(RegistryInheritedValues, ACycleInAChainEndsEveryWalk)
{
    FakeProxy a = { _FIXTURE_NAME, nullptr, nullptr };
    // The records form a ring, a to b to a, so a walk that looks for a null link would not come to
    // an end.
    FakeProxy b = { _FIXTURE_NAME, nullptr, &a };
    a.mNext = &b;
    int object = 0;
    {
        // A proxy that is not in the cycle leaves it alone when it ends.
        ScopedVariable unset(_FIXTURE_NAME, nullptr);
        // Starts a chain of its own. The variable is then turned to the ring, so SetSingleton
        // reaches a and b but not this proxy, whose object stays null.
        SingletonProxy outsider(_FIXTURE_NAME);
        ::SetEnvironmentVariableW(_FIXTURE_NAME, Hex(&a).c_str());
        EXPECT_TRUE(SingletonProxy::SetSingleton(&object, _FIXTURE_NAME));
        EXPECT_EQ(nullptr, outsider.GetPublished());
    }
    EXPECT_EQ(&object, a.mObject);
    EXPECT_EQ(&object, b.mObject);
    EXPECT_EQ(&b, a.mNext);
    EXPECT_EQ(&a, b.mNext);

    // The ring still holds the object from the first half, so a proxy that joins now finds it at
    // once.
    ScopedVariable cycle(_FIXTURE_NAME, Hex(&a).c_str());
    {
        SingletonProxy joined(_FIXTURE_NAME);
        EXPECT_EQ(&object, joined.GetPublished());
        // The ring is now a, joined, b and back to a. When joined ends, its predecessor a must be
        // linked to b again, and the variable stays on a because the head did not change.
        EXPECT_EQ((void*) &joined, (void*) a.mNext);
    }
    EXPECT_EQ(&b, a.mNext);
    EXPECT_EQ(Hex(&a), Variable(_FIXTURE_NAME));
}
