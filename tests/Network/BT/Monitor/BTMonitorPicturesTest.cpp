// Both monitor windows during a real download: a client with a tracker link
// fetches three files under a download budget from two seeders (over TCP and
// reliable UDP) and a client peer, while another client peer asks it for a
// file of its own. The peer-to-peer window lists those peers, the running
// tasks and the open upload stream; the monitor window plots the resource
// manager's work second by second. Each is pictured under Xvfb, and the files
// then finish intact.
#include "tests/Network/BT/Support/BTMonitorView.h"
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Monitor/BTMonitorForm.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

using namespace Tessik;

namespace
{

const _dword _TRACKER = 22;
const int _BUDGET = 51200;
const _dword _SECONDS = 18;
const _dword _REQUEST = 0x2000;
const _dword _MOST_REQUESTS = 3;  // a second's requests: 1, 2, 3, 1, ...
const wchar_t* const _SHARED = L"vkgamemain\\data\\patch.pak";
const _dword _SHARED_SIZE = _REQUEST * _MOST_REQUESTS * _SECONDS;
// Larger than all that the budget lets in over the pictures' seconds and six
// more, so no file is done then, whichever task the faster links serve.
const _dword _FILE_SIZE = 0x140000;
static_assert(_FILE_SIZE > (_BUDGET + 1024) * (_SECONDS + 6), "a file could be done before the pictures");

class BTMonitorPictureTest : public BTTest::BTPeerClientFixture
{
protected:
    void SetUp() override
    {
        BTPeerClientFixture::SetUp();
        mMonitor = MonitorWindow::Create(L"Monitor");
        ASSERT_NE(nullptr, mMonitor);
    }
    void TearDown() override
    {
        BTPeerClientFixture::TearDown();
        mMonitor->Release();
    }

    // The client's own file, shared.
    void ShareAFile()
    {
        const std::string bytes(_SHARED_SIZE, '\x5C');
        MD5Code hash;
        MD5::ComputeNamed(_SHARED, bytes.data(), _SHARED_SIZE, hash);
        ASSERT_TRUE(mResources->SaveResourceData(_SHARED, bytes.data(), _SHARED_SIZE, &hash));
        mClient->ShareFile(L"product", _SHARED, &hash, _SHARED_SIZE);
        ASSERT_EQ(1u, mClient->GetSharedFileNumber());
    }

    // The peer that holds nothing of the downloads asks the client, over the
    // link the client made to it, for a part of the client's file.
    void RequestSharedPart(_dword part)
    {
        char message[1024];
        const _dword size = BTMessageBuilder::BuildFileDataReq(message, sizeof(message), 1, part * _REQUEST, _REQUEST,
                                                               L"product", _SHARED);
        ScopedLock lock(Lock());
        BTSession& peer = *mPeer->mSession;
        ASSERT_TRUE(peer.SendNow(peer.GetGroupFirstConnection(BTSession::_LINK_PEER_IN), message, size));
    }

    _dword Download(const wchar_t* name, _dword mode)
    {
        const MD5Code hash = FileHash(name);
        return mClient->DownloadFile(name, &hash, (_dword) mFile.size(), mode, nullptr);
    }

    // One engine second: the peer asks for a few parts, the client's second
    // step runs and the budget of the new second is used up; the monitor
    // then takes its next samples.
    void RunSecond(_dword second)
    {
        for (_dword i = 0; i <= second % _MOST_REQUESTS; i++)
            ASSERT_NO_FATAL_FAILURE(RequestSharedPart(second * _MOST_REQUESTS + i));
        StartFreshSecond(*mClient);
        ASSERT_TRUE(WaitTicking(*mClient, [&] {
            return mClient->GetStatistics()->mDownSamples[0] >= (_dword) _BUDGET;
        }));
        ::SendMessageW(static_cast<HWND>(mMonitor->GetWindowHandle()), WM_TIMER, MonitorWindow::_REFRESH_TIMER, 0);
        TestSupport::PumpWaitingMessages();
    }

    std::wstring Row(_dword list, int index) { return BTTest::MonitorRow(*mClient, list, index); }
    int RowNumber(_dword list) { return BTTest::MonitorRowNumber(*mClient, list); }

    MonitorWindow* mMonitor = nullptr;
    BTTest::ServingPeer* mPeer = nullptr;
};

TEST_F(BTMonitorPictureTest, PicturesOfBothMonitorWindowsDuringADownload)
{
    Address trackerAddress = {};
    BTSession* tracker = CreateTracker(_TRACKER, trackerAddress);
    ConnectToTracker(*mClient, *tracker, trackerAddress);
    mResources->SetMonitorWindow(mMonitor);
    mClient->AttachMonitor(mMonitor);
    ASSERT_NO_FATAL_FAILURE(ShareAFile());
    SetFileSize(_FILE_SIZE);
    AddSeeder(41, Address::_TYPE_TCP);
    AddSeeder(42, Address::_TYPE_UDP);
    AddClientPeer(43);
    mPeer = &AddClientPeer(44);
    mPeer->mAnswersChecks = false;
    mClient->SetMaxDownloadSpeed(_BUDGET);
    const std::vector<_dword> ids = {
        Download(L"vkgamemain\\vkgamemain.dll", BTTask::_MODE_NORMAL),
        Download(L"vkgamemain\\data\\maps.pak", BTTask::_MODE_BACKGROUND),
        Download(L"vkgamemain\\data\\sound.pak", BTTask::_MODE_NORMAL),
    };
    ASSERT_TRUE(WaitTicking(*mClient, [&] {
        return mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) >= 4 &&
               mPeer->mSession->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN) > 0;
    }));
    mClient->ToggleMonitorWindow();
    for (_dword second = 0; second < _SECONDS; second++)
        ASSERT_NO_FATAL_FAILURE(RunSecond(second));

    mClient->RefreshMonitorWindow();
    ASSERT_EQ(3, RowNumber(BTMonitorForm::_ID_TASKS)) << "no file is done yet";
    const std::wstring background = Row(BTMonitorForm::_ID_TASKS, 0);
    EXPECT_EQ(0u, background.find(L"[B]product:vkgamemain\\data\\maps.pak - (" + std::to_wstring(_FILE_SIZE) + L")"))
        << background.c_str();
    const std::wstring head = Row(BTMonitorForm::_ID_PEERS, 0);
    EXPECT_EQ(0u, head.find(L"Connections(")) << head.c_str();
    EXPECT_NE(std::wstring::npos, head.find(L"Peers(2/2) BL(0)")) << head.c_str();
    std::vector<std::wstring> kinds;
    for (int i = 1; i < RowNumber(BTMonitorForm::_ID_PEERS); i++)
        kinds.push_back(Row(BTMonitorForm::_ID_PEERS, i).substr(0, 3));
    EXPECT_EQ((std::vector<std::wstring>{ L"[P]", L"[P]", L"[S]", L"[S]" }), kinds);
    const std::wstring status = BTTest::MonitorText(*mClient, BTMonitorForm::_ID_STATUS);
    EXPECT_NE(std::wstring::npos, status.find(L"UT(1)/DT(3)")) << status.c_str();
    TestSupport::PumpWaitingMessages();
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"bt-monitor.png").c_str()));

    mClient->ToggleMonitorWindow();
    HWND frame = static_cast<HWND>(mMonitor->GetWindowHandle());
    ::SetWindowPos(frame, HWND_TOP, 0, 0, 560, 360, SWP_NOMOVE);
    mMonitor->Show();
    TestSupport::PumpWaitingMessages();
    const _dword reads = 2;  // the series of the resource manager's reads
    _dword read = 0;
    for (_dword age = 0; age < _SECONDS; age++)
        read += mMonitor->GetGraphValue(reads, mMonitor->GetCurrentRecord(), age);
    EXPECT_GE(read, _SECONDS) << "the uploads read the file";
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"monitor-download.png").c_str()));

    mClient->SetMaxDownloadSpeed(-1);
    for (_dword id : ids)
    {
        ASSERT_TRUE(WaitForFile(id)) << id;
        EXPECT_TRUE(StreamBytes(id) == mFile) << id;
    }
}

}
