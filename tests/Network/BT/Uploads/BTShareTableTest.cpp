// The share table and the table of shared names: lookups by hash and by path
// with the default product, files shared twice, removals, and the names of
// the game manifests that a product's archive shares.
#include "Source/Network/BT/Messages/GameMainManifestName.h"
#include "Source/Network/BT/Uploads/BTShareNames.h"
#include "Source/Network/BT/Uploads/BTShareTable.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tessik;

namespace
{

MD5Code Hash(_dword a, _dword b = 0)
{
    MD5Code hash;
    hash.mA = a;
    hash.mB = b;
    return hash;
}

BTSharedFile File(const MD5Code& hash, const _char* path, _dword size)
{
    BTSharedFile file;
    file.mHash = hash;
    file.mPath = path;
    file.mSize = size;
    return file;
}

}

TEST(BTShareTable, TheEmptyProductLooksInTheDefaultProductOnly)
{
    std::unique_ptr<BTShareTable> table(new BTShareTable);
    table->AddSharedFile(L"VKOB", File(Hash(1), L"vkob\\data\\a.pak", 10));
    table->AddSharedFile(L"other", File(Hash(2), L"other\\b.pak", 20));
    ASSERT_NE(nullptr, table->FindSharedFile(Hash(1), L""));
    EXPECT_TRUE(table->FindSharedFile(Hash(1), L"")->mPath == L"vkob\\data\\a.pak");
    EXPECT_NE(nullptr, table->FindSharedFile(Hash(1), L"vkob")) << "product names ignore case";
    EXPECT_EQ(nullptr, table->FindSharedFile(Hash(2), L"")) << "nothing of another product";
    EXPECT_NE(nullptr, table->FindSharedFile(Hash(2), L"Other"));
    EXPECT_EQ(nullptr, table->FindSharedFile(Hash(3), L"other"));
    EXPECT_EQ(2u, table->SharedFileCount());
}

TEST(BTShareTable, ByPathFindsByHashThenPathThenUnderTheDefaultProduct)
{
    std::unique_ptr<BTShareTable> table(new BTShareTable);
    table->AddSharedFile(L"vkob", File(Hash(1), L"vkob\\data\\a.pak", 10));
    const MD5Code unknown = Hash(99);
    EXPECT_EQ(nullptr, table->FindSharedFileByPath(unknown, L"", L"data\\a.pak"))
        << "without an entry of the empty product nothing is searched";

    table->AddSharedFile(L"", File(Hash(5), L"loose.txt", 3));
    const BTSharedFile* found = table->FindSharedFileByPath(unknown, L"", L"DATA\\a.pak");
    ASSERT_NE(nullptr, found) << "vkob\\ and the path, without regard to case";
    EXPECT_TRUE(found->mPath == L"vkob\\data\\a.pak");
    EXPECT_TRUE(table->FindSharedFileByPath(unknown, L"", L"LOOSE.TXT")->mPath == L"loose.txt");
    EXPECT_TRUE(table->FindSharedFileByPath(Hash(1), L"vkob", L"whatever")->mPath == L"vkob\\data\\a.pak")
        << "the hash comes first";
    EXPECT_EQ(nullptr, table->FindSharedFileByPath(unknown, L"vkob", L"data\\a.pak"))
        << "a named product has no fallback";
    EXPECT_EQ(nullptr, table->FindSharedFileByPath(Hash(1), L"nothing", L"vkob\\data\\a.pak"));
}

// A file check names a product, a path and a hash: each of them must match.
TEST(BTShareTable, WithHashAndPathBothMustMatchInTheProduct)
{
    std::unique_ptr<BTShareTable> table(new BTShareTable);
    table->AddSharedFile(L"vkob", File(Hash(1), L"vkob\\data\\a.pak", 10));
    table->AddSharedFile(L"vkob", File(Hash(1), L"vkob\\copy.pak", 10));
    table->AddSharedFile(L"", File(Hash(5), L"loose.txt", 3));
    table->AddSharedFile(L"other", File(Hash(7), L"b.pak", 3));
    const struct
    {
        MD5Code mHash;
        const _char* mProduct;
        const _char* mPath;
        const _char* mFound;
    } cases[] = {
        { Hash(1), L"VKOB", L"vkob\\DATA\\a.pak", L"vkob\\data\\a.pak" },
        { Hash(1), L"vkob", L"vkob\\copy.pak", L"vkob\\copy.pak" },  // the second record of the hash
        { Hash(1), L"vkob", L"whatever", nullptr },
        { Hash(2), L"vkob", L"vkob\\data\\a.pak", nullptr },
        { Hash(1), L"", L"data\\a.pak", L"vkob\\data\\a.pak" },  // the empty product: the default one
        { Hash(5), L"", L"LOOSE.TXT", L"loose.txt" },
        { Hash(5), L"other", L"loose.txt", nullptr },
        { Hash(7), L"", L"b.pak", nullptr },
        { Hash(1), L"nothing", L"vkob\\data\\a.pak", nullptr },
    };
    for (const auto& c : cases)
    {
        const BTSharedFile* found = table->FindSharedFileWith(c.mHash, c.mProduct, c.mPath);
        if (c.mFound == nullptr)
            EXPECT_EQ(nullptr, found) << c.mProduct << ":" << c.mPath;
        else if (found == nullptr)
            ADD_FAILURE() << c.mProduct << ":" << c.mPath;
        else
            EXPECT_TRUE(found->mPath == c.mFound) << c.mProduct << ":" << c.mPath;
    }
}

TEST(BTShareTable, AFileSharedTwiceIsTwoRecordsAndRemovalsTakeOneAtATime)
{
    std::unique_ptr<BTShareTable> table(new BTShareTable);
    // Same first word: one bucket, ordered by the 16 bytes.
    table->AddSharedFile(L"vkob", File(Hash(7, 2), L"b.pak", 1));
    table->AddSharedFile(L"vkob", File(Hash(7, 1), L"a.pak", 1));
    table->AddSharedFile(L"vkob", File(Hash(7, 2), L"b.pak", 1));
    table->AddSharedFile(L"vkob", File(Hash(7, 3), L"c.pak", 1));
    table->AddSharedFile(L"vkob", File(Hash(7, 2), L"copy of b.pak", 1));
    EXPECT_EQ(5u, table->SharedFileCount());
    EXPECT_EQ(5u, table->LargestBucket(L"vkob"));

    EXPECT_EQ(2u, table->RemoveSharedPath(L"vkob", L"B.PAK")) << "both records of the path";
    const BTSharedFile* left = table->FindSharedFile(Hash(7, 2), L"vkob");
    ASSERT_NE(nullptr, left) << "the same hash under another path stays";
    EXPECT_TRUE(left->mPath == L"copy of b.pak");
    EXPECT_TRUE(table->RemoveSharedFile(Hash(7, 2), L"vkob"));
    EXPECT_EQ(nullptr, table->FindSharedFile(Hash(7, 2), L"vkob"));
    EXPECT_FALSE(table->RemoveSharedFile(Hash(7, 2), L"vkob"));
    EXPECT_NE(nullptr, table->FindSharedFile(Hash(7, 1), L"vkob"));
    EXPECT_NE(nullptr, table->FindSharedFile(Hash(7, 3), L"vkob"));
    EXPECT_EQ(2u, table->SharedFileCount());

    table->ClearSharedFiles();
    EXPECT_EQ(0u, table->SharedFileCount());
    EXPECT_EQ(nullptr, table->FindSharedFile(Hash(7, 1), L"vkob"));
}

TEST(BTShareTable, SharersLeaveOneByOne)
{
    BTSharedFile file = File(Hash(1), L"a", 1);
    file.mSharers.Append(4);
    file.mSharers.Append(9);
    BTShareTable::RemoveSharer(4, file);
    BTShareTable::RemoveSharer(5, file);
    ASSERT_EQ(1u, file.mSharers.Number());
    EXPECT_EQ(9u, file.mSharers[0]);
}

TEST(BTShareNames, NamesAreFoundByProductWithoutRegardToCaseAndTakeTheLatestShare)
{
    std::unique_ptr<BTShareNames> names(new BTShareNames);
    names->Add(L"vkob", L"Data\\A.pak", Hash(1));
    names->Add(L"VKOB", L"data\\a.PAK", Hash(2));
    names->Add(L"", L"b.pak", Hash(3));
    names->Add(L"other", L"b.pak", Hash(4));
    EXPECT_EQ(3u, names->Number());
    const BTSharedName* found = names->Find(L"Vkob", L"DATA\\a.pak");
    ASSERT_NE(nullptr, found);
    EXPECT_TRUE(found->mPath == L"data\\a.pak");
    EXPECT_TRUE(found->mProduct == L"vkob");
    EXPECT_TRUE(found->mHash == Hash(2));
    EXPECT_EQ(nullptr, names->Find(L"", L"data\\a.pak")) << "another product's name";
    ASSERT_NE(nullptr, names->Find(L"OTHER", L"B.pak"));
    EXPECT_TRUE(names->Find(L"OTHER", L"B.pak")->mHash == Hash(4));
    EXPECT_TRUE(names->Find(L"", L"b.pak")->mHash == Hash(3));
    EXPECT_TRUE(names->Remove(L"vkob", L"data\\A.pak"));
    EXPECT_FALSE(names->Remove(L"vkob", L"data\\a.pak"));
    EXPECT_FALSE(names->Remove(L"vkob", L"b.pak"));
    EXPECT_EQ(nullptr, names->Find(L"vkob", L"data\\a.pak"));
    EXPECT_EQ(nullptr, names->FindInAnyProduct(L"data\\a.pak"));
    EXPECT_TRUE(names->Remove(L"", L"b.pak"));
    ASSERT_NE(nullptr, names->FindInAnyProduct(L"B.pak"));
    EXPECT_TRUE(names->FindInAnyProduct(L"B.pak")->mProduct == L"other");
    names->Clear();
    EXPECT_EQ(nullptr, names->FindInAnyProduct(L"b.pak"));
    EXPECT_EQ(0u, names->Number());
}

TEST(GameMainManifestName, AFolderAndAGameMainNameWithTheExactExtension)
{
    const struct
    {
        const _char* mPath;
        bool mManifest;
    } cases[] = {
        { L"vkob\\gamemain_v1.0.qlmf", true },
        { L"vkob\\gameMAIN_V12.qlmf", true },
        { L"a\\b\\gamemain_v1.qlmf", false },  // the part after the first backslash is "b\..."
        { L"gamemain_v1.0.qlmf", false },      // no folder
        { L"vkob\\gamemain_v1.0.QLMF", false },
        { L"vkob\\Gamemain_v1.0.qlmf", false },  // an upper-case G
        { L"vkob\\gamemain_1.0.qlmf", false },
        { L"vkob\\gamemain_v1.0.qlmfx", false },
        { L"vkob\\gamemain_v1", false },
        { L"vkob\\", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mManifest, (bool) GameMainManifestName::IsManifestPath(c.mPath)) << c.mPath;
}
