/*
 * Checks the log files on disk and the names and folders made for them. The LogFile tests create a
 * file in a scratch folder, write to it through its handle and compare the raw bytes, including
 * the byte order mark. The TraceFiles tests build names from a fixed time and compare the process
 * name and folder with the path Windows reports for the test program.
 */
#include "tests/Common/Support/TraceFixtureRun.h"

#include "Source/Common/Diagnostics/LogFile.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

using Tessik::LogFile;
using Tessik::TraceFiles;

namespace
{

// A wchar_t has two bytes on Windows, so the result is twice as long as the text and holds its
// bytes in memory order.
std::string Utf16(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// UTF-16 little-endian mark, given with its length of 2.
const std::string _BOM("\xFF\xFE", 2);

// Moves the file pointer to the wanted size and ends the file there, which makes a large file
// without writing its content.
void GrowTo(void* file, LONG size)
{
    ::SetFilePointer(file, size, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
}

Tessik::SystemTime May21Of2009()
{
    Tessik::SystemTime time = {};
    time.mYear = 2009;
    time.mMonth = 5;
    time.mDay = 21;
    time.mHour = 10;
    time.mMinute = 20;
    time.mSecond = 30;
    // Three digits, so the names below show that milliseconds are padded to four: 0456.
    time.mMilliseconds = 456;
    return time;
}

}

TEST(TraceLogFileTest, NewFileStartsWithTheByteOrderMarkAndTakesTextWithoutTerminator)
{
    TestSupport::ScratchFolder folder;
    const std::wstring path = std::wstring(folder.Path()) + L"\\a.log";
    void* file = LogFile::Create(path.c_str());
    ASSERT_NE(nullptr, file);
    LogFile::Write(file, L"[KL] one\r\n", Tessik::Trace::_MAX_LOG_SIZE);
    LogFile::Write(file, L"two", Tessik::Trace::_MAX_LOG_SIZE);
    // Readable while it is open.
    EXPECT_EQ(_BOM + Utf16(L"[KL] one\r\ntwo"), ReadFileBytes(path));
    LogFile::Close(file);
}

TEST(TraceLogFileTest, CreateReplacesAnOldFile)
{
    TestSupport::ScratchFolder folder;
    folder.WriteText(L"old.log", "old content that is longer");
    const std::wstring path = std::wstring(folder.Path()) + L"\\old.log";
    void* file = LogFile::Create(path.c_str());
    LogFile::Close(file);
    // Nothing but the mark may remain; leftover bytes of the longer old text would show here.
    EXPECT_EQ(_BOM, ReadFileBytes(path));
}

TEST(TraceLogFileTest, FileLargerThanTheLimitRestartsWithTheByteOrderMark)
{
    TestSupport::ScratchFolder folder;
    const std::wstring path = std::wstring(folder.Path()) + L"\\big.log";
    const LONG limit = Tessik::Trace::_MAX_LOG_SIZE;
    struct Case
    {
        // A file of exactly the limit is still continued; one byte more makes the next write start
        // it again.
        LONG mSize;
        bool mRestarts;
    } cases[] = { { limit, false }, { limit + 1, true } };
    for (const Case& each : cases)
    {
        void* file = LogFile::Create(path.c_str());
        GrowTo(file, each.mSize);
        LogFile::Write(file, L"next", limit);
        // Asked through the open handle, so the file that was kept, with its full size, need not
        // be read back.
        const DWORD size = ::GetFileSize(file, nullptr);
        LogFile::Close(file);
        if (each.mRestarts)
            EXPECT_EQ(_BOM + Utf16(L"next"), ReadFileBytes(path));
        else
            EXPECT_EQ((DWORD) each.mSize + 8, size);
    }
    ::DeleteFileW(path.c_str());
}

TEST(TraceLogFileTest, MissingFileWritesNothing)
{
    // Both calls must accept the null handle that a failed Create returns.
    LogFile::Write(nullptr, L"nowhere", 100);
    LogFile::Close(nullptr);
    TestSupport::ScratchFolder folder;
    const std::wstring path = std::wstring(folder.Path()) + L"\\missing\\x.log";
    // Create does not make the missing parent folder; it fails with null.
    EXPECT_EQ(nullptr, LogFile::Create(path.c_str()));
}

TEST(TraceLogFileTest, FileNamesCarryTheStartTimeAndTheExecutableName)
{
    const Tessik::SystemTime time = May21Of2009();
    wchar_t name[TraceFiles::_PATH_SIZE];
    TraceFiles::FormatTraceLogName(name, L"C:\\Velkor", time, L"VKShell_NDX_XJ.exe");
    EXPECT_STREQ(L"C:\\Velkor\\Log\\[2009-05-21 10-20-30(0456)] VKShell_NDX_XJ.exe [Trace].log", name);
    TraceFiles::FormatErrorLogName(name, L"C:\\Velkor", time, L"VKShell_NDX_XJ.exe");
    EXPECT_STREQ(L"C:\\Velkor\\Log\\[2009-05-21 10-20-30(0456)] VKShell_NDX_XJ.exe [Error].log", name);
    // The dump name takes the executable name without its extension, unlike the two log names.
    TraceFiles::FormatDumpName(name, L"C:\\Velkor", time, L"VKShell_NDX_XJ");
    EXPECT_STREQ(L"C:\\Velkor\\Log\\[2009-05-21 10-20-30(0456)] VKShell_NDX_XJ [EXP].dmp", name);
}

TEST(TraceLogFileTest, ProcessNameAndFolderComeFromTheRunningExecutable)
{
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t folder[TraceFiles::_PATH_SIZE], withExtension[TraceFiles::_PATH_SIZE], bare[TraceFiles::_PATH_SIZE];
    TraceFiles::GetProcessFolder(folder);
    TraceFiles::GetProcessName(withExtension, _true);
    TraceFiles::GetProcessName(bare, _false);
    // Tied to the file name of the test program: renaming that executable breaks these two checks.
    EXPECT_STREQ(L"test_common.exe", withExtension);
    EXPECT_STREQ(L"test_common", bare);
    // The folder comes without a trailing backslash, so one is added to rebuild the full path.
    EXPECT_EQ(std::wstring(path), std::wstring(folder) + L"\\" + withExtension);
}

TEST(TraceLogFileTest, LogFolderIsCreatedWithItsParentsAndThenFound)
{
    TestSupport::ScratchFolder folder;
    const std::wstring nested = std::wstring(folder.Path()) + L"\\install\\bin";
    EXPECT_TRUE(TraceFiles::CreateLogFolder(nested.c_str()));
    // A folder that already exists counts as success too.
    EXPECT_TRUE(TraceFiles::CreateLogFolder(nested.c_str()));
    const DWORD attributes = ::GetFileAttributesW((nested + L"\\Log").c_str());
    // The invalid value has all bits set, so the directory bit alone would also pass for a missing
    // folder.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}
