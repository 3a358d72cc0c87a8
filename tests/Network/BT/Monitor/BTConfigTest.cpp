// The budgets file: where it is looked for (and named by its absolute path),
// which keys count, and what a missing key or a file that does not load
// leaves.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Formats/Variable.h"
#include "Source/Network/BT/Monitor/BTConfig.h"
#include "tests/Support/WideText.h"

using namespace Tessik;
using BTTest::BTSessionFixture;

namespace
{

// One entry of a budgets file. The value counts for the number types only; a string entry holds
// the same text whatever its value is.
struct Key
{
    const _char* mName;
    _dword mType;
    _dword mValue;
};

// Saves the keys as children of a nameless structure. A failed save ends this helper alone, so the
// caller goes on and fails at its own checks.
void WriteConfig(const _char* path, const std::vector<Key>& keys)
{
    Variable root(L"", Variable::_TYPE_STT);
    for (const Key& key : keys)
    {
        Variable& node = root.Create(key.mName, key.mType);
        if (key.mType == Variable::_TYPE_STR)
            node.SetString(L"fast");
        else
            node.SetDword(key.mValue);
    }
    ASSERT_TRUE(Variable::SaveFile(root, path, _false));
}

}

TEST_F(BTSessionFixture, TheBudgetsFileGivesEachBudgetOrLeavesItUnlimited)
{
    const Key down = { L"MaxDownloadSpeed", Variable::_TYPE_DWD, 20480 };
    // Another integer type than the download key's, to show that either is accepted.
    const Key up = { L"MaxUploadSpeed", Variable::_TYPE_LNG, 4096 };
    // Zero is a budget of its own: the case expects 0 back, not the -1 of a missing key.
    const Key upzero = { L"MaxUploadSpeed", Variable::_TYPE_DWD, 0 };
    // The name fits but the type does not, so the key counts as missing, while the upload key
    // beside it is still read.
    const Key downtext = { L"MaxDownloadSpeed", Variable::_TYPE_STR, 0 };
    const struct
    {
        const char* mName;
        bool mWrite;
        const _char* mPath;
        std::vector<Key> mKeys;
        int mDown;
        int mUp;
    } cases[] = {
        { "no file", false, L"QLBTConfig.cfg", {}, -1, -1 },
        { "both keys", true, L"QLBTConfig.cfg", { down, up }, 20480, 4096 },
        { "only the upload key", true, L"QLBTConfig.cfg", { upzero }, -1, 0 },
        { "only the download key", true, L"QLBTConfig.cfg", { down }, 20480, -1 },
        { "a key of another type", true, L"QLBTConfig.cfg", { downtext, up }, -1, 4096 },
        { "in the parent folder", true, L"..\\QLBTConfig.cfg", { down, up }, 20480, 4096 },
    };
    // A folder below the test's own gives the last case a parent folder to write to.
    FileSystem::CreateDir(L"work");
    FileSystem::SetCurrentDir(L"work");
    for (const auto& c : cases)
    {
        // Both places are emptied, or a file left by the case before would be found instead of
        // this one's.
        FileSystem::Delete(L"QLBTConfig.cfg");
        FileSystem::Delete(L"..\\QLBTConfig.cfg");
        if (c.mWrite)
            WriteConfig(c.mPath, c.mKeys);
        String path;
        // Neither start value is -1, so an unlimited result must have been written by the read.
        int maxdown = 0, maxup = 0;
        BTConfig::Read(path, maxdown, maxup);
        EXPECT_EQ(c.mDown, maxdown) << c.mName;
        EXPECT_EQ(c.mUp, maxup) << c.mName;
        const String found = c.mWrite ? FileSystem::GetFullPath(c.mPath) : String();
        EXPECT_EQ(TestSupport::Text(found), TestSupport::Text(path)) << c.mName << ": absolute";
    }
    FileSystem::SetCurrentDir(L"..");
}

TEST_F(BTSessionFixture, AFileThatDoesNotLoadOrAFolderLeavesBothUnlimited)
{
    // The size saved includes the closing zero of the text.
    const char garbage[] = "not a typed-variable file";
    FileSystem::Save(sizeof(garbage), garbage, L"QLBTConfig.cfg");
    String path;
    int maxdown = 0, maxup = 0;
    BTConfig::Read(path, maxdown, maxup);
    EXPECT_EQ(-1, maxdown);
    EXPECT_EQ(-1, maxup);
    FileSystem::Delete(L"QLBTConfig.cfg");
    // The name now exists but is a folder, and the path must come back empty.
    FileSystem::CreateDir(L"QLBTConfig.cfg");
    BTConfig::Read(path, maxdown, maxup);
    EXPECT_EQ(0u, path.Length());
}

TEST_F(BTSessionFixture, ASessionReadsTheBudgetsWhenItIsMade)
{
    const Key down = { L"MaxDownloadSpeed", Variable::_TYPE_DWD, 51200 };
    // Written before the session is made, as that is when the file is read; the upload key is left
    // out to show its default.
    WriteConfig(L"QLBTConfig.cfg", { down });
    BTSession* session = CreateSession(7);
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(51200, session->GetMaxDownloadSpeed());
    EXPECT_EQ(-1, session->GetMaxUploadSpeed());
    EXPECT_EQ(TestSupport::Text(FileSystem::GetFullPath(L"QLBTConfig.cfg")),
              TestSupport::Text(session->GetConfigPath()));
}
