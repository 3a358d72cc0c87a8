// The index-server list page: fetched from a loopback web server into a
// temporary file of its own, read line by line, and removed again; files of
// the current folder are not touched.
#include "qlserver/clienthelper/IS/IIPC_Client.h"

#include "Source/Common/Files/ScopedCurrentDir.h"
#include "tests/Support/LoopbackHttpServer.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

using namespace QLClientHelper1;
using Tessik::Address;

namespace
{

// Serves a small text page from a local web server and checks which addresses the link makes of
// it. SetUp starts the server and gives the link its URL, a test sets the response, and Download
// runs the fetch and returns the result as a vector that can be compared. The tests run inside a
// scratch folder, so an is.txt found there was made by the test or by the link. The parameterized
// cases cover the line format, the single tests the failed fetches and the files left on disk.
const char* const _PAGE_PATH = "/lobbyservers/islist.html";

struct PageCase
{
    const char* mName;
    std::string mPage;
    std::vector<Address> mAddresses;
};

bool ListFileExists()
{
    return ::GetFileAttributesW(L"is.txt") != INVALID_FILE_ATTRIBUTES;
}

// The temporary files that downloads may leave behind.
size_t TemporaryFiles()
{
    // GetTempPathW can return up to MAX_PATH + 1 characters, so the buffer has that size.
    wchar_t folder[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, folder);
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((std::wstring(folder) + L"tsk*.tmp").c_str(), &found);
    // No match gives an invalid handle, which must not be closed, and counts as zero files.
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    // FindFirstFileW has already delivered one file, so the loop counts before it asks for the
    // next.
    size_t count = 0;
    do
        count++;
    while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return count;
}

Address Tcp(_dword ip, _word port)
{
    return Address{ ip, Address::_TYPE_TCP, port };
}

Address Udp(_dword ip, _word port)
{
    return Address{ ip, Address::_TYPE_UDP, port };
}

// Member order matters: the scratch folder must exist before mInScratch enters it, and is
// destroyed after mInScratch. The link is created last, already inside that folder.
class IPCLinkISListPageTest : public ::testing::TestWithParam<PageCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Start());
        // The port is known only once the server runs. The URL is in mixed case, while the request
        // is expected with the lower-case _PAGE_PATH.
        const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(mServer.Port()) + L"/LobbyServers/ISList.html";
        mLink->SetISListURL(url.c_str());
    }

    std::vector<Address> Download()
    {
        Tessik::Array<Address> addresses;
        mLink->DownloadISList(&addresses);
        std::vector<Address> result;
        for (_dword i = 0; i < addresses.Number(); i++)
            result.push_back(addresses[i]);
        return result;
    }

    TestSupport::LoopbackHttpServer mServer;
    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch{ mScratch.Path() };
    std::unique_ptr<IIPC_Client> mLink{ CreateIPCClient() };
};

}

TEST_P(IPCLinkISListPageTest, ReadsTheAddressesOfThePage)
{
    mServer.SetResponse(_PAGE_PATH, 200, GetParam().mPage);
    EXPECT_EQ(GetParam().mAddresses, Download());
    EXPECT_FALSE(ListFileExists());
    ASSERT_EQ(1u, mServer.Requests().size());
    // Position 0 means that the request begins with this text; the closing space excludes a longer
    // path.
    EXPECT_EQ(0u, mServer.Requests()[0].find(std::string("GET ") + _PAGE_PATH + " "));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, IPCLinkISListPageTest,
    ::testing::Values(
        PageCase{ "TcpAndUdp", "tcp://127.0.0.1:7788\r\nudp://127.0.0.2:7789\r\n",
                  { Tcp(0x7F000001, 7788), Udp(0x7F000002, 7789) } },
        PageCase{ "AnyOtherSchemeIsUdp", "web://127.0.0.1:80\n", { Udp(0x7F000001, 80) } },
        PageCase{ "CommentsAndBlankLinesAreSkipped", "# servers\r\n\r\n   \r\n\t tcp://127.0.0.1:1 \t\r\n#tcp://127.0.0.1:2\r\n",
                  { Tcp(0x7F000001, 1) } },
        PageCase{ "ALineOf28CharactersIsRead", "tcp://0127.000.000.001:12345\n", { Tcp(0x7F000001, 12345) } },
        PageCase{ "ALineOf29CharactersEndsTheList", "tcp://127.0.0.1:1\ntcp://00127.000.000.001:12345\ntcp://127.0.0.1:2\n",
                  { Tcp(0x7F000001, 1) } },
        PageCase{ "LinesWithoutAnAddressAreSkipped",
                  "tcp://0.0.0.0:5\ntcp://127.0.0.1\nhello\ntcp://127.0.0.256:5\ntcp://127.0.0.1:6\n",
                  { Tcp(0x7F000001, 6) } },
        PageCase{ "AnEmptyPage", "", {} }),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.mName; });

TEST_F(IPCLinkISListPageTest, APageThatCannotBeFetchedGivesNoAddresses)
{
    mServer.SetResponse("/other.html", 200, "tcp://127.0.0.1:1\n");
    EXPECT_TRUE(Download().empty());
    EXPECT_FALSE(ListFileExists());
}

TEST_F(IPCLinkISListPageTest, AnAnswerOutside2xxGivesNoAddresses)
{
    // The body holds a valid address, so an empty result shows that the status decides. The single
    // request shows that there is no second try.
    mServer.SetResponse(_PAGE_PATH, 503, "tcp://127.0.0.1:1\n");
    EXPECT_TRUE(Download().empty());
    EXPECT_EQ(1u, mServer.Requests().size());
}

TEST_F(IPCLinkISListPageTest, AFileOfTheCurrentFolderOfTheListsNameIsLeftAlone)
{
    // Read-only, so an attempt to overwrite or delete it would fail too. The attribute is reset at
    // the end so that the scratch folder can be removed.
    HANDLE file = ::CreateFileW(L"is.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    ::WriteFile(file, "mine", 4, &written, nullptr);
    ::CloseHandle(file);
    // Taken before the download, since other programs may already have files matching the pattern
    // there.
    const size_t temporary = TemporaryFiles();
    mServer.SetResponse(_PAGE_PATH, 200, "tcp://127.0.0.1:7788\r\n");
    EXPECT_EQ(std::vector<Address>{ Tcp(0x7F000001, 7788) }, Download());
    // Zero-filled, and at most 7 bytes are read, so the text stays terminated.
    char text[8] = {};
    DWORD read = 0;
    file = ::CreateFileW(L"is.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ::ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
    ::CloseHandle(file);
    EXPECT_STREQ("mine", text);
    EXPECT_EQ(temporary, TemporaryFiles());
    ::SetFileAttributesW(L"is.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(IPCLinkISListPageTest, TheBuiltInPageIsOnTheLoopbackHost)
{
    Tessik::String url;
    // A new client is needed because SetUp has already replaced the URL of mLink.
    std::unique_ptr<IIPC_Client> fresh(CreateIPCClient());
    fresh->GetISListURL(&url);
    EXPECT_STREQ(L"http://127.0.0.1/LobbyServers/ISList.html", url.Text());
}
