// The status lines: a line whose text is set is painted again at once, over
// the piece of the window's background behind it.
#include "VKShell/Face/VKShellWindowIds.h"
#include "tests/VKShell/Support/ShellWindowRun.h"

#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>

using namespace VKShellWindow;

TEST(VKShellWindowLines, ALineIsPaintedAgainWhenItsTextIsSetAndOthersAreNot)
{
    ShellWindowRun run;
    ASSERT_TRUE(run.OpenShown());
    run.PointAtClient(20, 300);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return run.PointerStays(); }));
    run.ClearPaints();
    // As the shell thread sets it: from another thread.
    ::SetWindowTextW(run.Control(_ERROR_LINE), L"<font color=0000FF>Error</font>");
    run.PaintNow();
    EXPECT_GT(run.PaintsOf(_ERROR_LINE), 0);
    EXPECT_EQ(0, run.PaintsOf(_LAUNCHER_VERSION_LINE));
    EXPECT_EQ(0, run.PaintsOf(0)) << "the window itself stays";
}
