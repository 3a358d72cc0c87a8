// Resource I/O through the resource manager: loose files beside the program,
// search paths, saves of streams (packed, kept or unpacked, queued with a
// completion flag), copies and moves between archives, and the checks.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IDataStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Tessik::ByteBuffer;
using Tessik::IDataStream;
using Tessik::MD5;
using Tessik::MD5Code;
using StorageTest::ResourceManagerFixture;

namespace
{

// Exercises the manager's data paths by preparing a loose file or an archive, running one
// operation, and then reading the result back from more than one side. Load gives the content as a
// caller sees it, Stored gives the bytes the archive keeps, and Get and Exists look at the files
// in the scratch folder. Packed and NamedSum build the inputs and the expected checksums. Many
// tests depend on their order of steps, because a later step uses a resource, a state value or a
// manifest that an earlier one left.
std::string Packed(const std::string& text)
{
    ByteBuffer buffer;
    buffer.Append(text.data(), (_dword) text.size());
    // Compress works in place, so data and size must be read from the buffer only after this call.
    EXPECT_TRUE(Tessik::Compression::Compress(buffer, 1.0f));
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

// Cuts each wide character down to one char, so it suits only plain ASCII text, such as the
// checksum text put into a manifest line.
std::string Narrow(const Tessik::String& text)
{
    return std::string((const wchar_t*) text, (const wchar_t*) text + text.Length());
}

bool IsPacked(const std::string& bytes)
{
    return Tessik::Compression::IsCompressed(bytes.data(), (_dword) bytes.size());
}

// The name is part of the sum: the same bytes under two names give two different codes. Callers
// must therefore pass the name the manager itself uses, in lower case and with its folder where
// the archive has one.
MD5Code NamedSum(const wchar_t* name, const std::string& data)
{
    MD5Code code;
    MD5::ComputeNamed(name, data.data(), (_dword) data.size(), code);
    return code;
}

class ResourceIOTest : public ResourceManagerFixture
{
protected:
    // The bytes as stored (not unpacked).
    std::string Stored(const wchar_t* name)
    {
        // The last argument, 0, asks for the bytes without unpacking. A failed load gives the text
        // "<missing>", which is not packed data either, so a test that expects unpacked bytes also
        // needs a check of the content.
        ByteBuffer buffer;
        if (!mManager->LoadResource(name, buffer, 0))
            return "<missing>";
        return std::string((const char*) buffer.GetData(), buffer.GetSize());
    }
};

}

// Both sources hold a.txt with different content, so the text that comes back shows which one
// answered.
TEST_F(ResourceIOTest, ALooseFileWinsWhenLoadingFromDiskAndStaysPacked)
{
    ASSERT_TRUE(mManager->CreatePackArchive(L"p.qlp", L"."));
    ASSERT_TRUE(mManager->SaveResourceData(L"a.txt", "from pack", 9, nullptr));
    EXPECT_EQ("from pack", Load(L"a.txt"));
    const std::string loose = Packed(StorageTest::RepeatedText(500));
    Put(L"a.txt", loose);
    // From here the loose file is asked before the pack. The result is compared with the packed
    // bytes, not with the repeated text, because this route hands the file over without unpacking
    // it.
    mManager->SetLoadFromDisk(1);
    EXPECT_EQ(loose, Load(L"a.txt"));
}

// The file asked for really exists one level above the current folder, so "<missing>" can come
// only from the refusal to leave that folder, not from an absent file.
TEST_F(ResourceIOTest, LoadingFromDiskNeverLeavesTheCurrentFolder)
{
    ASSERT_TRUE(mManager->CreateMemArchive(L"m", L"."));
    Put(L"outside.txt", "outside");
    ::CreateDirectoryW(PathOf(L"inner").c_str(), nullptr);
    Tessik::ScopedCurrentDir inner(PathOf(L"inner").c_str());
    mManager->SetLoadFromDisk(1);
    EXPECT_EQ("<missing>", Load(L"..\\outside.txt"));
}

// Both folders hold n.txt and only the first holds only.txt. The folder added last answers for
// n.txt, while only.txt falls through to the earlier one. The found name includes the search
// folder, and is empty when nothing is found.
TEST_F(ResourceIOTest, BareNamesFallBackToTheSearchPathsLastAddedFirst)
{
    Put(L"first\\n.txt", "first");
    Put(L"first\\only.txt", "only first");
    Put(L"second\\n.txt", "second");
    mManager->AddSearchPath(L"first");
    mManager->AddSearchPath(L"second");
    EXPECT_EQ("second", Load(L"n.txt"));
    EXPECT_EQ("only first", Load(L"only.txt"));
    EXPECT_EQ(std::wstring(L"first\\only.txt"), mManager->GetFoundResourceName(L"only.txt"));
    EXPECT_EQ(std::wstring(L"second\\n.txt"), mManager->GetFoundResourceName(L"n.txt"));
    // A name with a folder is not looked for on the search paths.
    EXPECT_EQ("<missing>", Load(L"x\\only.txt"));
    EXPECT_EQ(std::wstring(L""), mManager->GetFoundResourceName(L"absent.txt"));
}

TEST_F(ResourceIOTest, AStreamSavedIntoAPackWithAFlagIsWrittenByTheWorker)
{
    ASSERT_TRUE(mManager->CreatePackArchive(L"game.qlp", L"vkgamemain"));
    const std::string text = "downloaded bytes";
    const MD5Code sum = NamedSum(L"vkgamemain\\data\\d.bin", text);
    // The stream carries the short name d.bin, but its checksum is made for the full lower-case
    // name it will have in the pack, since the name counts in the sum.
    IDataStream* stream = mManager->CreateMemoryStream(L"d.bin", (_dword) text.size(), &sum);
    ASSERT_NE(nullptr, stream);
    ASSERT_TRUE(stream->Write(text.data(), (_dword) text.size()));
    // The start value 7 is neither of the two values a save leaves, so reading 0 or 1 later proves
    // that the save set the flag. The worker writes it from another thread, so it must stay alive
    // until the write is done.
    volatile _dword flag = 7;
    ASSERT_TRUE(mManager->SaveResourceStream(L"VKGameMain\\Data\\D.bin", stream, &flag));
    // The worker may already have finished by now, so both 0 (still waiting) and 1 (written) are
    // right here.
    EXPECT_LE(flag, 1u);
    // The record is in the directory at once, and the stream may go before the write.
    MD5Code stored;
    EXPECT_TRUE(mManager->SearchResource(L"vkgamemain\\data\\d.bin", nullptr, &stored));
    EXPECT_EQ(sum, stored);
    // Closing also sets the caller's pointer to null. The save must have taken what it needs from
    // the stream by now, because the worker may write only after this.
    mManager->CloseResource(stream);
    EXPECT_EQ(nullptr, stream);
    EXPECT_EQ(1u, StorageTest::WaitForFlag(flag));
    EXPECT_EQ(text, Load(L"vkgamemain\\data\\d.bin"));
}

// The target decides the form: a folder gets plain bytes, a pack gets packed ones, and bytes that
// are already packed go from pack to pack as they are.
TEST_F(ResourceIOTest, SavingAStreamPacksUnpacksOrKeepsByTheArchiveKinds)
{
    const std::string text = StorageTest::RepeatedText(4000);
    Put(L"src\\packed.txt", Packed(text));
    Put(L"src\\raw.txt", text);
    Mount(L"src", L"src");
    Mount(L"dst", L"dst");
    ASSERT_TRUE(mManager->CreatePackArchive(L"pk.qlp", L"pk"));
    const struct
    {
        const wchar_t* mSource;
        const wchar_t* mTarget;
        bool mPacked;
    } cases[] = {
        { L"src\\packed.txt", L"dst\\unpacked.txt", false },
        { L"src\\raw.txt", L"pk\\packed.txt", true },
        { L"pk\\packed.txt", L"pk\\kept.txt", true },
    };
    // The order of the cases matters: the third reads pk\packed.txt, which the second one writes.
    for (const auto& each : cases)
    {
        IDataStream* stream = mManager->OpenResource(each.mSource);
        ASSERT_NE(nullptr, stream) << each.mSource;
        EXPECT_TRUE(mManager->SaveResourceStream(each.mTarget, stream, nullptr)) << each.mTarget;
        mManager->CloseResource(stream);
        // Stored shows the form that was kept, and Load then shows that the content is the same in
        // either form.
        EXPECT_EQ(each.mPacked, IsPacked(Stored(each.mTarget))) << each.mTarget;
        EXPECT_EQ(text, Load(each.mTarget)) << each.mTarget;
    }
    EXPECT_EQ(text, Get(L"dst\\unpacked.txt"));
}

// The first two texts are each built from 4000 units: 2000 of noise and 2000 repeated, against
// 3600 and 400. The first saves enough to be packed; the second would shrink by a tenth at best
// and stays plain.
TEST_F(ResourceIOTest, CopiesIntoAPackKeepPackingOnlyWhereItPays)
{
    const std::string halfNoise = StorageTest::NoiseText(2000, 1) + StorageTest::RepeatedText(2000);
    const std::string mostlyNoise = StorageTest::NoiseText(3600, 2) + StorageTest::RepeatedText(400);
    const std::string music = StorageTest::RepeatedText(4000);
    Put(L"loose\\half.txt", halfNoise);
    Put(L"loose\\noise.txt", mostlyNoise);
    // This text is all repetition and would pack well, so it is the extension that keeps it plain.
    // The upper-case spelling shows that the extension is compared without regard to case.
    Put(L"loose\\music.OGG", music);
    Mount(L"loose", L"loose");
    ASSERT_TRUE(mManager->CreatePackArchive(L"pk.qlp", L"pk"));
    const struct
    {
        const wchar_t* mSource;
        const wchar_t* mTarget;
        // A reference to one of the strings above, so the table must not outlive them.
        const std::string& mText;
        int mState;
    } cases[] = {
        { L"loose\\half.txt", L"pk\\half.txt", halfNoise, 1 },
        { L"loose\\noise.txt", L"pk\\noise.txt", mostlyNoise, 0 },
        { L"loose\\music.OGG", L"pk\\music.ogg", music, 0 },
    };
    for (const auto& each : cases)
    {
        // Starts at -1, which is neither result, so a copy that left the state alone would fail
        // the comparison.
        int state = -1;
        EXPECT_TRUE(mManager->CopyResource(each.mSource, each.mTarget, &state, nullptr)) << each.mSource;
        EXPECT_EQ(each.mState, state) << each.mSource;
        EXPECT_EQ(each.mState == 1, IsPacked(Stored(each.mTarget))) << each.mTarget;
        EXPECT_EQ(each.mText, Load(each.mTarget)) << each.mTarget;
    }
    // Without a given checksum the pack record takes the source's file checksum.
    MD5Code stored;
    ASSERT_TRUE(mManager->SearchResource(L"pk\\half.txt", nullptr, &stored));
    // The name in this sum is half.txt, the path inside the mounted folder, without the mount's
    // own name loose and without the target's pk.
    EXPECT_EQ(NamedSum(L"half.txt", halfNoise), stored);
}

TEST_F(ResourceIOTest, MovingAPackedLooseFileUnpacksItAtItsNewPlace)
{
    const std::string text = StorageTest::RepeatedText(3000);
    Put(L"from\\a.txt", Packed(text));
    Mount(L"from", L"from");
    Mount(L"to", L"to");
    int state = -1;
    // Nothing in the test makes to\sub, so the move itself has to create the folder for its
    // target.
    EXPECT_TRUE(mManager->MoveResource(L"from\\a.txt", L"to\\sub\\a.txt", &state, nullptr));
    EXPECT_EQ(1, state);
    EXPECT_FALSE(Exists(L"from\\a.txt"));
    EXPECT_EQ(text, Get(L"to\\sub\\a.txt"));
    // Out of a pack: copied, then deleted from the source.
    ASSERT_TRUE(mManager->CreatePackArchive(L"pk.qlp", L"pk"));
    ASSERT_TRUE(mManager->SaveResourceData(L"pk\\b.txt", "bee", 3, nullptr));
    EXPECT_TRUE(mManager->MoveResource(L"pk\\b.txt", L"to\\b.txt", &state, nullptr));
    // The variable still held 1 from the first move, so 0 shows that this move set it again.
    EXPECT_EQ(0, state);
    EXPECT_EQ("bee", Get(L"to\\b.txt"));
    EXPECT_FALSE(mManager->SearchResource(L"pk\\b.txt", nullptr, nullptr));
}

// With nothing mounted, names are taken as paths below the current folder. A path that climbs out
// and a path with a drive are both refused, as source or as target, and a.txt is still there for
// the last move.
TEST_F(ResourceIOTest, WithoutArchivesCopiesArePlainFilesInsideTheFolder)
{
    Put(L"a.txt", "aye");
    EXPECT_TRUE(mManager->CopyResource(L"a.txt", L"copy\\a.txt", nullptr, nullptr));
    EXPECT_EQ("aye", Get(L"copy\\a.txt"));
    EXPECT_FALSE(mManager->CopyResource(L"a.txt", L"..\\escaped.txt", nullptr, nullptr));
    EXPECT_FALSE(mManager->MoveResource(L"c:\\windows\\win.ini", L"b.txt", nullptr, nullptr));
    EXPECT_TRUE(mManager->MoveResource(L"a.txt", L"b.txt", nullptr, nullptr));
    EXPECT_EQ("aye", Get(L"b.txt"));
    EXPECT_FALSE(Exists(L"a.txt"));
}

TEST_F(ResourceIOTest, ArchiveCopiesAndMovesTakeEveryResource)
{
    Put(L"src\\a.txt", "a");
    Put(L"src\\sub\\b.txt", "b");
    Mount(L"src", L"src");
    ASSERT_TRUE(mManager->CreatePackArchive(PathOf(L"copy.qlp").c_str(), L"copy"));
    ASSERT_TRUE(mManager->CreateMemArchive(L"moved", L"moved"));
    float progress = -1;
    // A folder or pack is named here by its full path, and the memory archive below by its plain
    // name.
    EXPECT_TRUE(mManager->CopyArchive(PathOf(L"src").c_str(), PathOf(L"copy.qlp").c_str(), &progress));
    // The value began at -1, so exactly 1 shows that the copy reported its progress through to the
    // end.
    EXPECT_EQ(1.0f, progress);
    EXPECT_EQ("b", Load(L"copy\\sub\\b.txt"));
    EXPECT_TRUE(mManager->MoveArchive(PathOf(L"copy.qlp").c_str(), L"moved", nullptr));
    EXPECT_EQ("a", Load(L"moved\\a.txt"));
    EXPECT_EQ("<missing>", Load(L"copy\\a.txt"));
    // Archive names are compared without regard to case, so this is a copy of an archive onto
    // itself. It is refused, and the next line checks that the content survived.
    EXPECT_FALSE(mManager->CopyArchive(L"moved", L"MOVED", nullptr));
    EXPECT_EQ("a", Load(L"moved\\a.txt"));
    EXPECT_FALSE(mManager->CopyArchive(L"moved", L"absent", nullptr));
    std::wstring names;
    // A lambda without captures converts to a plain function pointer, so the string to fill has to
    // travel through the first user pointer.
    auto collect = [](const _char* name, _dword, void* user1, void*) -> _bool {
        *static_cast<std::wstring*>(user1) += std::wstring(name) + L";";
        return _true;
    };
    // Two files are counted and the folder sub is not an entry of its own. The names are relative
    // to the archive.
    EXPECT_EQ(2u, mManager->EnumerateArchive(L"MOVED", collect, &names, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"a.txt;sub\\b.txt;"), names);
}

TEST_F(ResourceIOTest, CheckingTheManifestDeletesEveryDamagedFile)
{
    ASSERT_TRUE(mManager->CreatePackArchive(L"game.qlp", L"vkgamemain"));
    const std::string content = "content";
    std::string manifest;
    // Each line holds name, checksum, size and archive, for example bad1.txt|sum|7|vkgamemain,
    // where 7 is the length of "content". Only good.txt, picked by its first letter, gets the
    // fifth field.
    for (const char* line : { "good.txt", "bad1.txt", "bad2.txt" })
    {
        const std::wstring real = L"vkgamemain\\" + std::wstring(line, line + strlen(line));
        manifest += std::string(line) + "|" + Narrow(NamedSum(real.c_str(), content).ToString()) + "|7|vkgamemain" +
                    (line[0] == 'g' ? "|needed" : "") + "\r\n";
    }
    LoadText(manifest);
    // The default-made code differs from the manifest's sums. All three resources get the same
    // bytes, so the damage lies only in the checksum recorded for the two bad ones.
    const MD5Code right = NamedSum(L"vkgamemain\\good.txt", content), wrong;
    ASSERT_TRUE(mManager->SaveResourceData(L"good.txt", content.data(), 7, &right));
    ASSERT_TRUE(mManager->SaveResourceData(L"bad1.txt", content.data(), 7, &wrong));
    ASSERT_TRUE(mManager->SaveResourceData(L"bad2.txt", content.data(), 7, &wrong));
    // Entries passed over are not checked.
    EXPECT_TRUE(mManager->CheckManifestResources(1, 1, L""));
    EXPECT_TRUE(mManager->CheckManifestResources(0, 1, L"bad"));
    // With 0 as the second argument, the two damaged resources pass because they are present. The
    // same call fails at the end of the test, once they are gone.
    EXPECT_TRUE(mManager->CheckManifestResources(0, 0, L""));
    // The check goes on after the first damaged file: both bad ones are gone afterwards, not just
    // bad1.txt.
    EXPECT_FALSE(mManager->CheckManifestResources(0, 1, L""));
    EXPECT_TRUE(mManager->SearchResource(L"good.txt", nullptr, nullptr));
    EXPECT_FALSE(mManager->SearchResource(L"bad1.txt", nullptr, nullptr));
    EXPECT_FALSE(mManager->SearchResource(L"bad2.txt", nullptr, nullptr));
    EXPECT_FALSE(mManager->CheckManifestResources(0, 0, L""));
}

TEST_F(ResourceIOTest, CheckingOneResourceComparesOrOnlyLooksForIt)
{
    ASSERT_TRUE(mManager->CreateMemArchive(L"m", L"mem"));
    const std::string text = "resource";
    ASSERT_TRUE(mManager->SaveResourceData(L"mem\\a.txt", text.data(), (_dword) text.size(), nullptr));
    ASSERT_TRUE(mManager->SaveResourceData(L"mem\\b.txt", text.data(), (_dword) text.size(), nullptr));
    const MD5Code zero;
    // A default-made code does not count as a mismatch, so the resource passes although its real
    // sum is different.
    EXPECT_TRUE(mManager->CheckResource(L"mem\\a.txt", &zero, 1));
    EXPECT_FALSE(mManager->CheckResource(L"mem\\absent.txt", nullptr, 1));
    const MD5Code right = NamedSum(L"mem\\a.txt", text);
    EXPECT_TRUE(mManager->CheckResource(L"mem\\a.txt", &right, 1));
    // The bytes equal those of a.txt, but the sum was made with a.txt's name, so it does not fit.
    // The last argument decides what follows a mismatch: 0 leaves the resource in place, 1 deletes
    // it.
    EXPECT_FALSE(mManager->CheckResource(L"mem\\b.txt", &right, 0));
    EXPECT_TRUE(mManager->SearchResource(L"mem\\b.txt", nullptr, nullptr));
    EXPECT_FALSE(mManager->CheckResource(L"mem\\b.txt", &right, 1));
    EXPECT_FALSE(mManager->SearchResource(L"mem\\b.txt", nullptr, nullptr));
    // A manifest entry of size 0 counts as intact.
    LoadText("mem\\empty.txt|0|0|*\r\n");
    // No such resource was ever saved, yet it passes even against a real checksum, because the
    // entry's size of 0 is enough.
    EXPECT_TRUE(mManager->CheckResource(L"mem\\empty.txt", &right, 1));
}

TEST_F(ResourceIOTest, LoadedBytesOutliveTheirArchive)
{
    ASSERT_TRUE(mManager->CreateMemArchive(L"m", L"mem"));
    ASSERT_TRUE(mManager->SaveResourceData(L"mem\\x", "abc", 3, nullptr));
    ByteBuffer buffer;
    ASSERT_TRUE(mManager->LoadResource(L"mem\\x", buffer, 0));
    IDataStream* stream = mManager->OpenResource(L"mem\\x");
    ASSERT_NE(nullptr, stream);
    // The buffer must hold its own bytes. If it pointed into the archive's memory, the reads after
    // RemoveAllArchives would touch memory that is already gone.
    EXPECT_NE(stream->GetBuffer(), (void*) buffer.GetData());
    mManager->CloseResource(stream);
    EXPECT_TRUE(mManager->RemoveAllArchives());
    ASSERT_EQ(3u, buffer.GetSize());
    EXPECT_EQ("abc", std::string((const char*) buffer.GetData(), 3));
}

// The files a.txt and b.txt differ on disk, one plain and one packed, and still compare equal. A
// missing side gives false.
TEST_F(ResourceIOTest, CompareLoadsBothUnpacked)
{
    const std::string text = StorageTest::RepeatedText(600);
    Put(L"a.txt", text);
    Put(L"b.txt", Packed(text));
    Put(L"c.txt", "other text");
    EXPECT_TRUE(mManager->CompareResource(L"a.txt", L"b.txt"));
    EXPECT_FALSE(mManager->CompareResource(L"a.txt", L"c.txt"));
    EXPECT_FALSE(mManager->CompareResource(L"a.txt", L"absent.txt"));
}
