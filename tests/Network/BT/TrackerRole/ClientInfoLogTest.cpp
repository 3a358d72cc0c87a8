// The tracker's client info log: the file's header and records, one record
// per client in 30 s, roll-over to a new file, switching on and off, the
// file limit and a folder that cannot take a file.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileFinder.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

using Tessik::Address;
using Tessik::IClientInfoLog;

namespace
{

// The address of a client's link, always on 127.0.0.1. The port alone tells clients apart, and
// that is enough for the log to treat them as different clients.
Address Link(_word port)
{
    const Address address = { 0x7F000001, Address::_TYPE_TCP, port };
    return address;
}

// The counts differ from one another and shift with seed, so a swapped field or a wrong record
// shows. Seed 1 gives the counts 2 to 7 and port 9001.
Tessik::BTClientInfoMessage Report(_dword seed)
{
    Tessik::BTClientInfoMessage report = {};
    report.mDLPeerNumber = seed + 1;
    report.mULPeerNumber = seed + 2;
    report.mDLSpeed = 80.5f;
    report.mULSpeed = 40.25f;
    report.mDataRate = 0.5f;
    report.mNormalTaskNumber = seed + 3;
    report.mBackgroundTaskNumber = seed + 4;
    report.mDLFileNumber = seed + 5;
    report.mULFileNumber = seed + 6;
    report.mId = Link((_word) (9000 + seed));
    report.mId.mIP = 0x0A000001;
    return report;
}

class ClientInfoLogTest : public ::testing::Test
{
protected:
    ClientInfoLogTest() : mLog(Tessik::CreateClientInfoLog())
    {
        mLog->SetFolder(mScratch.Path());
    }

    std::vector<_byte> Bytes(const std::wstring& name) const
    {
        // A file that cannot be read gives an empty vector, which then fails the size check of the
        // calling test.
        Tessik::ByteBuffer buffer;
        if (!Tessik::FileSystem::Open(name.c_str(), buffer))
            return {};
        return std::vector<_byte>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }

    // Copies the name, because the log's own name becomes empty as soon as it is switched off. It
    // is also empty while no file could be opened.
    std::wstring OpenName() const { return (const _char*) mLog->GetFileName(); }

    std::vector<std::wstring> LogFiles() const
    {
        std::vector<std::wstring> names;
        Tessik::FileFinder finder;
        Tessik::FileInfo info;
        const Tessik::String pattern = mScratch.Path() + L"\\*.info";
        for (_bool found = finder.FindFirst(pattern, info); found; found = finder.FindNext(info))
            names.push_back((const _char*) info.mName);
        return names;
    }

    // Declared before the log, so it is destroyed after it and the log is gone by the time the
    // folder goes.
    TestSupport::ScratchFolder mScratch;
    std::unique_ptr<IClientInfoLog> mLog;
};

}

TEST_F(ClientInfoLogTest, AFreshFileHoldsTheHeaderAndEachReportAddsOneRecord)
{
    EXPECT_TRUE(mLog->Enable(1));
    const std::wstring name = OpenName();
    ASSERT_FALSE(name.empty());
    EXPECT_NE(std::wstring::npos, name.find(L"\\test_bt.exe-")) << name;
    EXPECT_EQ(L".info", name.substr(name.size() - 5));
    mLog->Write(Report(0), Link(1000));
    mLog->Write(Report(1), Link(1001));
    mLog->Write(Report(2), Link(1002));
    mLog->Enable(0);
    const std::vector<_byte> bytes = Bytes(name);
    // The header takes 8 bytes and each record 56, so 8 + 3 * 56 = 176.
    ASSERT_EQ(176u, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), "GLLQ\x01\x00\x00\x00", 8));

    // The second record: time, public address, the counts as reported, link.
    const _byte* second = bytes.data() + 8 + 56;
    const Tessik::BTClientInfoMessage report = Report(1);
    const Address link = Link(1001);
    EXPECT_EQ(0, memcmp(second + 4, &report.mId, 8));
    // The 36 bytes are nine fields of four bytes, compared in one go from mDLPeerNumber to
    // mULFileNumber. This relies on the message keeping them adjacent and in the file's order.
    // With time 4, address 8 and link 8 they make up the 56.
    EXPECT_EQ(0, memcmp(second + 12, &report.mDLPeerNumber, 36));
    EXPECT_EQ(0, memcmp(second + 48, &link, 8));
    _dword time = 0;
    memcpy(&time, second, sizeof(time));
    EXPECT_NE(0u, time);
}

TEST_F(ClientInfoLogTest, AClientGetsOneRecordIn30Seconds)
{
    mLog->Enable(1);
    const std::wstring name = OpenName();
    // Each step first moves the clock and then writes. Port 1000 is recorded at 0 s, refused at 20
    // s and recorded again at 30 s, so a refused report must not start the 30 s anew. Port 1001
    // adds the third record.
    const struct
    {
        _dword mAdvance;
        _word mPort;
    } steps[] = {
        { 0, 1000 },     // written
        { 0, 1000 },     // too soon
        { 0, 1001 },     // another client
        { 20000, 1000 }, // still too soon (real time only adds to the clock)
        { 10000, 1000 }, // 30 s after its record
        { 0, 1000 },     // too soon again
    };
    for (const auto& step : steps)
    {
        Tessik::Clock::AdvanceTestClock(step.mAdvance);
        mLog->Write(Report(0), Link(step.mPort));
    }
    mLog->Enable(0);
    EXPECT_EQ(8u + 3 * 56, Bytes(name).size());
}

TEST_F(ClientInfoLogTest, AFileBeyondTheRollOverSizeGivesWayToANewFile)
{
    // The size is tested before a record is written, not after. The second record finds 64 bytes,
    // below 100, and goes into the first file; the third finds 120 and opens a new one, which ends
    // up with 8 + 56 = 64.
    mLog->SetRollOverSize(100);
    mLog->Enable(1);
    const std::wstring first = OpenName();
    mLog->Write(Report(0), Link(1000)); // 64 bytes
    mLog->Write(Report(1), Link(1001)); // 120 bytes: beyond, but kept until the next record
    EXPECT_EQ(first, OpenName());
    mLog->Write(Report(2), Link(1002));
    const std::wstring second = OpenName();
    EXPECT_NE(first, second);
    mLog->Enable(0);
    EXPECT_EQ(120u, Bytes(first).size()) << "the full file is kept";
    EXPECT_EQ(64u, Bytes(second).size());
    EXPECT_EQ(2u, LogFiles().size());
}

TEST_F(ClientInfoLogTest, SwitchingOnTwiceKeepsTheFileAndOffAndOnStartsANewOne)
{
    mLog->Enable(1);
    const std::wstring first = OpenName();
    // Switching on while already on must neither open another file nor write a second header; the
    // first file's final size of 8 confirms both.
    mLog->Enable(1);
    EXPECT_EQ(first, OpenName());
    EXPECT_TRUE(mLog->IsEnabled());
    EXPECT_FALSE(mLog->Enable(0));
    EXPECT_FALSE(mLog->IsEnabled());
    EXPECT_TRUE(OpenName().empty());
    mLog->Write(Report(0), Link(1000)); // disabled: nothing
    mLog->Enable(1);
    // The two files are opened in quick succession, so their names must differ by more than a
    // coarse time.
    EXPECT_NE(first, OpenName());
    mLog->Enable(0);
    EXPECT_EQ(8u, Bytes(first).size());
    EXPECT_EQ(2u, LogFiles().size());
}

TEST_F(ClientInfoLogTest, NoFileBeyondTheLimitAndNoneInAMissingFolder)
{
    // The two rounds of on and off below use up the limit, since each opens a file of its own.
    mLog->SetFileLimit(2);
    mLog->Enable(1);
    mLog->Enable(0);
    mLog->Enable(1);
    mLog->Enable(0);
    {
        DebugOutputCapture capture;
        mLog->Enable(1);
        EXPECT_TRUE(OpenName().empty());
        // At the limit the log is switched on but has no file; a report must then pass without
        // opening one.
        mLog->Write(Report(0), Link(1000));
        EXPECT_TRUE(OpenName().empty());
        EXPECT_FALSE(capture.Texts().empty());
    }
    EXPECT_EQ(2u, LogFiles().size());

    std::unique_ptr<IClientInfoLog> elsewhere(Tessik::CreateClientInfoLog());
    const std::wstring missing = std::wstring((const _char*) mScratch.Path()) + L"\\absent";
    elsewhere->SetFolder(missing.c_str());
    DebugOutputCapture capture;
    elsewhere->Enable(1);
    EXPECT_TRUE(((std::wstring) (const _char*) elsewhere->GetFileName()).empty());
    // The message is checked in two parts because the generated file name stands between them. The
    // missing folder is not created on the way.
    EXPECT_TRUE(capture.ContainsPart(L"[BT] Open client info log " + missing + L"\\"));
    EXPECT_TRUE(capture.ContainsPart(L".info failed\r\n"));
}
