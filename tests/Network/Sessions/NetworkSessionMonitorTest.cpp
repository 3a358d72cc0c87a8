// The network session's monitor page: a list record " Session %d" whose
// refresh fills one row of the connected connections, and that goes with the
// session.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

using Tessik::MonitorWindow;

namespace
{

// Adds a real monitor window to the session fixture and reads it back through window messages, so
// the checks see the text that the controls really hold.
class SessionMonitorTest : public SessionTest::SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        mMonitor = MonitorWindow::Create(L"Monitor");
        ASSERT_NE(nullptr, mMonitor);
    }
    void TearDown() override
    {
        // The base teardown runs while the test still holds its reference to the window; the
        // window must not go first while a session may still be attached to it.
        SessionFixture::TearDown();
        mMonitor->Release();
    }

    // Reads a cell of row 0 in the list view whose control id is the record number. The buffer
    // starts zeroed, so a cell without text gives an empty string, and longer text is cut at 63
    // characters.
    std::wstring Cell(_dword page, int column)
    {
        _char text[64] = {};
        LVITEMW sub = {};
        sub.iSubItem = column;
        sub.pszText = text;
        sub.cchTextMax = 64;
        HWND view = ::GetDlgItem(static_cast<HWND>(mMonitor->GetWindowHandle()), (int) page);
        ::SendMessageW(view, LVM_GETITEMTEXTW, 0, (LPARAM) &sub);
        return text;
    }
    std::wstring Chooser(int index)
    {
        HWND chooser = ::GetDlgItem(static_cast<HWND>(mMonitor->GetWindowHandle()), MonitorWindow::_CHOOSER_ID);
        _char text[64] = {};
        if (::SendMessageW(chooser, LB_GETTEXT, (WPARAM) index, (LPARAM) text) == LB_ERR)
            return L"<none>";
        return text;
    }

    MonitorWindow* mMonitor = nullptr;
};

}

TEST_F(SessionMonitorTest, ThePageCountsTheConnectedConnectionsAndLeavesWithTheSession)
{
    Tessik::NetworkSession* server = Create(3);
    Tessik::NetworkSession* client = Create(4);
    const Tessik::Address address = Host(*server);
    _dword servercid = 0;
    ASSERT_NE(0u, ConnectAndWait(*client, *server, address, servercid));
    server->AttachMonitor(mMonitor);
    const _dword page = mMonitor->GetCurrentRecord();
    ASSERT_NE(0u, page);
    EXPECT_EQ(L" Session 3", Chooser(0));
    mMonitor->SelectRecord(page);
    EXPECT_EQ(L"1", Cell(page, 0)) << "one connected connection";
    // Columns 1 to 6 are only checked for being filled; column 0 has the one exact value.
    for (int column = 1; column < 7; column++)
        EXPECT_FALSE(Cell(page, column).empty()) << column;
    server->AttachMonitor(nullptr);
    EXPECT_EQ(L"<none>", Chooser(0)) << "removed with null";
    client->AttachMonitor(mMonitor);
    EXPECT_EQ(L" Session 4", Chooser(0));
    // ReleaseSession takes the address of an interface pointer, hence this copy in a variable of
    // that type.
    Tessik::INetworkSession* released = client;
    Manager().ReleaseSession(&released);
    // Messages posted to this thread's windows are handled only when it pumps, so the queue is
    // drained before the chooser is read again.
    TestSupport::PumpWaitingMessages();
    EXPECT_EQ(L"<none>", Chooser(0)) << "removed with the session";
}
