// The lobby client framework that the launcher exports, called the way a
// module of the other compiler calls it: through the object's table of
// function pointers by slot, the object in ECX.
#include "tests/VKShell/Support/LauncherPath.h"

#include "tests/Support/ForeignModule.h"

#include <gtest/gtest.h>

namespace
{

typedef void* (*Create)();
typedef _dword(__attribute__((thiscall)) * NoArguments)(void* self);
typedef void(__attribute__((thiscall)) * OneValue)(void* self, _dword value);

enum
{
    _SET_TIME_OUT = 5,
    _RELEASE = 6,
    _GET_FRAMEWORK_VERSION = 7,
    _GET_UI = 4,
    _GET_UI_PROCESSOR = 16,
    _IS_HIDDEN = 37,
    _RESERVED_5 = 5,
};

void* const* TableOf(void* face)
{
    return *reinterpret_cast<void* const* const*>(face);
}

_dword Call(void* face, _dword slot)
{
    return reinterpret_cast<NoArguments>(TableOf(face)[slot])(face);
}

}

TEST(VKShellExports, TheExecutableExportsTheClientFrameworkByItsSlots)
{
    HMODULE module = TestSupport::LoadExecutableAsModule(VKShellTest::LauncherExePath());
    ASSERT_NE(_null, module);
    Create create = TestSupport::GetExport<Create>(module, "CreateClientFramework");
    ASSERT_NE(nullptr, create);

    void* framework = create();
    ASSERT_NE(nullptr, framework);
    EXPECT_EQ(1u, Call(framework, _GET_FRAMEWORK_VERSION));
    EXPECT_EQ(0u, Call(framework, _GET_UI));
    EXPECT_EQ(0u, Call(framework, _IS_HIDDEN));
    // A slot with an argument: the callee takes its argument off the stack.
    reinterpret_cast<OneValue>(TableOf(framework)[_SET_TIME_OUT])(framework, 30);
    // The request face is the object's first face, just in front of this one.
    void* requests = reinterpret_cast<void*>(Call(framework, _GET_UI_PROCESSOR));
    EXPECT_EQ(static_cast<char*>(framework) - sizeof(void*), static_cast<char*>(requests));
    EXPECT_EQ(0u, Call(requests, _RESERVED_5));
    EXPECT_EQ(1u, Call(framework, _RELEASE));
    ::FreeLibrary(module);
}
