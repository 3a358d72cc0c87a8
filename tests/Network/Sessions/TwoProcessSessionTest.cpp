// Two processes speak engine packets over loopback TCP: this test and the
// SessionPeer fixture, which echoes every payload and closes on request.
#include "tests/Network/Support/SessionFixture.h"

#include "tests/Support/TestProcess.h"

#include <stdio.h>

using namespace SessionTest;
using Tessik::Address;
using Tessik::INetworkSession;

namespace
{

// Runs the peer as a child process and exchanges payloads with it, plain and compressed. StartPeer
// hands the peer a file path in the scratch folder and polls that file for the port, which
// Exchange then connects to. Exchange has to end with the close request, because TearDown waits
// for the peer to exit by itself and checks its exit code.
class TwoProcesses : public SessionFixture
{
protected:
    // Starts the peer (with compression when asked) and reads its port.
    Address StartPeer(bool compress)
    {
        const std::wstring file = std::wstring(mFolder.Path().Text()) + L"\\port.txt";
        std::wstring command = L"\"" TESSIK_WIDEN(SESSION_PEER_PATH) L"\" \"" + file + L"\"";
        if (compress)
            command += L" compress";
        EXPECT_TRUE(mPeer.Start(command.c_str(), mFolder.Path().Text()));
        unsigned port = 0;
        EXPECT_TRUE(NetworkTest::WaitUntil([&] {
            FILE* in = _wfopen(file.c_str(), L"r");
            if (in == nullptr)
                return false;
            // The file can exist before the number is in it; a failed read just means another try.
            const bool read = fscanf(in, "%u", &port) == 1;
            fclose(in);
            return read;
        }));
        return NetworkTest::Loopback(Address::_TYPE_TCP, (_word) port);
    }

    // Connects, sends every size class, and checks the echoes and the close.
    void Exchange(bool compress)
    {
        const Address address = StartPeer(compress);
        Tessik::NetworkSession* client = Create(2);
        client->SetCompression(compress);
        // Taken before Connect, so a connection created at once is not missed by the wait.
        const size_t before = Log().mCreated.size();
        ASSERT_TRUE(client->Connect(address, 0, 0, 1));
        const _dword cid = client->GetLastConnectionID();
        ASSERT_TRUE(Wait([&] { return Log().mCreated.size() > before; }));
        std::vector<Bytes> sent;
        for (size_t size : { 1, 64, 1252, 1256, 1257, 5000, 200000 })
        {
            sent.push_back(Noise(size, (unsigned) size));
            ASSERT_TRUE(client->SendNow(cid, sent.back().data(), (_dword) sent.back().size()));
        }
        for (int i = 0; i < 200; i++)
        {
            // Sizes run from 10 to 607 bytes, sent with Send and pushed out by the Flush below.
            sent.push_back(Noise(10 + i * 3, (unsigned) i));
            ASSERT_TRUE(client->Send(cid, sent.back().data(), (_dword) sent.back().size()));
        }
        ASSERT_TRUE(client->Flush(cid));
        ASSERT_TRUE(Wait([&] { return Log().mPackets[Link(2, cid)].size() == sent.size(); }));
        // Compares content and order over all 207 payloads, so SendNow and Send must share one
        // ordered stream.
        EXPECT_TRUE(sent == Packets(2, cid));
        EXPECT_GE(client->GetConnectionLatency(cid), 0);
        {
            Tessik::ScopedLock lock(Lock());
            EXPECT_EQ(compress, client->GetConnection(cid)->IsCompressed() != 0);
        }
        const Bytes close = "CLOSE";
        ASSERT_TRUE(client->SendNow(cid, close.data(), (_dword) close.size()));
        ASSERT_TRUE(Wait([&] { return Log().Has(Log().mDeleted, Link(2, cid)); }));
        Tessik::ScopedLock lock(Lock());
        EXPECT_EQ(L"RECV ERROR", Log().mReasons[Link(2, cid)]) << "the peer's close ends the stream";
    }

    void TearDown() override
    {
        // Not 0, so a wait that fails without setting the code cannot pass as a good exit.
        _dword code = 99;
        EXPECT_TRUE(mPeer.WaitForExit(NetworkTest::_GENEROUS_WAIT, code));
        EXPECT_EQ(0u, code) << "the peer saw its connection close";
        SessionFixture::TearDown();
    }

    TestSupport::ScratchFolder mFolder;
    TestSupport::ChildProcess mPeer;
};

}

TEST_F(TwoProcesses, ExchangeEverySizeClassAndClose)
{
    Exchange(false);
}

TEST_F(TwoProcesses, ExchangeThroughCompressedStreams)
{
    Exchange(true);
}
