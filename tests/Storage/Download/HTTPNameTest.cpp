// How server addresses and resource names become connections and request
// paths of the HTTP downloader.
#include "Source/Network/HTTP/HTTPRequestName.h"
#include "Source/Network/HTTP/HTTPServerLocation.h"

#include <gtest/gtest.h>

using Tessik::HTTPRequestName;
using Tessik::HTTPServerLocation;
using Tessik::String;

TEST(HTTPServerLocationTest, HostFolderPortAndServerKey)
{
    struct Case
    {
        const _char* mUrl;
        const _char* mHost;
        const _char* mFolder;
        _word mPort;
        // The text before the last separator, be it a slash, a backslash or the port's colon. An
        // address without one, such as host, gives an empty key.
        const _char* mKey;
    };
    // a/b/c is cut at its last slash, so the host keeps the first one. The port is held in 16
    // bits: 70000 - 65536 = 4464.
    const Case cases[] = {
        { L"files.example/vk", L"files.example", L"vk", 80, L"files.example" },
        { L"127.0.0.1:8080", L"127.0.0.1", L"", 8080, L"127.0.0.1" },
        { L"host", L"host", L"", 80, L"" },
        { L"host\\pack", L"host", L"pack", 80, L"host" },
        { L"a/b/c", L"a/b", L"c", 80, L"a/b" },
        { L"host:70000", L"host", L"", 4464, L"host" },
    };
    for (const Case& c : cases)
    {
        String host, folder;
        // Preset to 80, the port expected wherever the address names none.
        _word port = 80;
        HTTPServerLocation::Split(c.mUrl, host, folder, port);
        EXPECT_STREQ(c.mHost, host.Text()) << c.mUrl;
        EXPECT_STREQ(c.mFolder, folder.Text()) << c.mUrl;
        EXPECT_EQ(c.mPort, port) << c.mUrl;
        EXPECT_STREQ(c.mKey, HTTPServerLocation::ServerKey(c.mUrl).Text()) << c.mUrl;
    }
}

TEST(HTTPRequestNameTest, NamesAreLowerCasedSlashedAndPercentEncoded)
{
    struct Case
    {
        const _char* mName;
        const _char* mTaskName;
        const _char* mPath;
    };
    // The task name keeps blanks and signs; only the path is encoded. A percent sign becomes %25,
    // so x%41 is not read as an escape, and U+00E9 becomes its two UTF-8 bytes, C3 A9.
    const Case cases[] = {
        { L"Pack\\Data.BIN", L"pack/data.bin", L"pack/data.bin" },
        { L"a b#c&+=.txt", L"a b#c&+=.txt", L"a%20b%23c%26%2B%3D.txt" },
        { L"dir/x%41.dat", L"dir/x%41.dat", L"dir/x%2541.dat" },
        { L"\x00e9t\x00e9.pak", L"\x00e9t\x00e9.pak", L"%C3%A9t%C3%A9.pak" },
        { L"keep-._~.bin", L"keep-._~.bin", L"keep-._~.bin" },
    };
    for (const Case& c : cases)
    {
        String taskName;
        ASSERT_TRUE(HTTPRequestName::MakeTaskName(c.mName, taskName)) << (const wchar_t*) c.mName;
        EXPECT_STREQ(c.mTaskName, taskName.Text());
        EXPECT_STREQ(c.mPath, HTTPRequestName::Encode(taskName).Text());
    }
}

TEST(HTTPRequestNameTest, NamesThatLeaveTheFolderAreRefused)
{
    // Parent steps, a leading slash, a colon anywhere, a share path, the empty name and a single
    // dot as a folder are each enough for a refusal.
    const _char* const refused[] = { L"..\\secret.bin", L"pack/../../x", L"/etc/passwd", L"C:\\boot.ini",
                                     L"\\\\host\\share\\f", L"", L"a:b", L"pack\\.\\f" };
    for (const _char* name : refused)
    {
        // Filled beforehand to show that a refusal leaves the caller's string as it was.
        String taskName(L"untouched");
        EXPECT_FALSE(HTTPRequestName::MakeTaskName(name, taskName)) << (const wchar_t*) name;
        EXPECT_STREQ(L"untouched", taskName.Text());
    }
}
