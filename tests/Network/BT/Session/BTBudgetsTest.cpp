// The budgets' answers for the current second: a new piece waits once the
// second's bytes reach the download budget, while held pieces still go until
// the bytes pass it; -1 is unlimited and 0 lets nothing through. And the file
// the monitor's budgets are saved to.
#include "Source/Network/BT/Session/BTBudgets.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

using namespace Tessik;

TEST(BTBudgetsTest, TheDownloadBudgetIsSpentAtItsLimitAndLeavesRoomUpToIt)
{
    const struct
    {
        int mBudget;
        _dword mBytes;
        _bool mSpent;
        _bool mLeft;
    } cases[] = {
        { BTBudgets::_UNLIMITED, 0xFFFFFFFF, _false, _true },
        { 0, 0, _true, _true },
        { 0, 1, _true, _false },
        { 1000, 999, _false, _true },
        { 1000, 1000, _true, _true },
        { 1000, 1001, _true, _false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mBudget << " " << c.mBytes);
        BTBudgets budgets;
        budgets.SetDownload(c.mBudget);
        EXPECT_EQ(c.mSpent, budgets.IsDownloadSpent(c.mBytes));
        EXPECT_EQ(c.mLeft, budgets.HasDownloadLeft(c.mBytes));
    }
}

TEST(BTBudgetsTest, OnlyAnUnlimitedUploadBudgetTakesTheLimit)
{
    BTBudgets budgets;
    budgets.LimitUnlimitedUpload(102400);
    EXPECT_EQ(102400, budgets.GetUpload());
    budgets.SetUpload(0);
    budgets.LimitUnlimitedUpload(102400);
    EXPECT_EQ(0, budgets.GetUpload());
}

// The file is named when the budgets are read: Apply saves to the folder
// that was current then, not to the one current now.
TEST(BTBudgetsTest, ApplyingBudgetsNamesANewFileInTheFolderTheyWereReadIn)
{
    TestSupport::ScratchFolder scratch;
    ScopedCurrentDir launcher(scratch.Path());
    BTBudgets budgets;
    budgets.ReadConfig();
    EXPECT_EQ(std::wstring(L""), std::wstring(budgets.GetConfigPath().Text()));
    const String expected = FileSystem::GetFullPath(L"QLBTConfig.cfg");
    ScopedCurrentDir game(L"VELKOR");
    EXPECT_EQ(std::wstring(expected.Text()), std::wstring(budgets.Apply(5000, 0).Text()));
    EXPECT_EQ(5000, budgets.GetDownload());
    EXPECT_EQ(0, budgets.GetUpload());
}
