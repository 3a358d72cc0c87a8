// Test support of the BT session tests: a manager per test in a scratch
// working folder (no budgets file unless a test writes one), BT sessions in
// it, a scripted tracker side that records what its clients send and answers
// with built messages, and a record of the user callbacks.
#pragma once

#include "tests/Network/Support/NetworkTestSupport.h"

#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "tests/Support/TestProcess.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BTTest
{

typedef std::string Bytes;

// What the user callbacks and the scripted tracker saw; read and written
// under the manager's lock.
struct BTLog
{
    std::vector<std::wstring> mEvents;   // one line per user callback
    std::vector<Bytes> mTrackerReceived;  // every message the scripted side got
    _dword mTrackerConnection = 0;        // the first client link at the tracker side
    _dword mTrackerLinks = 0;             // client links made at the tracker side
    _dword mUpdates = 0;                  // manager updates so far

    // The messages of id that the tracker side received.
    std::vector<Bytes> Received(_dword id) const;
    // The ids of every message the tracker side received, in order.
    std::vector<_dword> ReceivedIds() const;
    bool HasEvent(const std::wstring& line) const;
};

class BTSessionFixture : public NetworkTest::ManagerTest
{
public:
    static BTLog& Log() { return *sLog; }

protected:
    void SetUp() override;
    void TearDown() override;

    // A BT session of id with the user callbacks recording into the log.
    Tessik::BTSession* CreateSession(_dword id);
    // A BT session of id whose packets are the scripted tracker's: it hosts
    // tracker links on loopback TCP at a system-chosen port.
    Tessik::BTSession* CreateTracker(_dword id, Tessik::Address& address);
    // The packets that session id receives go into the log, as the scripted
    // tracker's do, instead of to the session.
    void RecordPackets(_dword id);
    // Connects client to the tracker and waits until both sides have the
    // link.
    void ConnectToTracker(Tessik::BTSession& client, Tessik::BTSession& tracker, const Tessik::Address& address);
    // Connects client to the tracker program of another process (its session
    // id 10), trying again while the program is still starting; true once
    // the link is up.
    bool ConnectToTrackerProgram(Tessik::BTSession& client, const Tessik::Address& address);
    // Sends a built message from the tracker side to its client at once.
    void SendFromTracker(Tessik::BTSession& tracker, const std::function<_dword(void*, _dword)>& build);
    // Waits for condition under the manager's lock; the client's tracker link
    // is flushed on every poll, so that buffered sends leave.
    bool Wait(Tessik::BTSession& client, const std::function<bool()>& condition);
    // Wait that moves the engine clock on by a millisecond at every poll: for
    // what the sessions do only at their updates (deferred sends leave, held
    // pieces are delivered). Never for a case placed on a limit.
    bool WaitTicking(Tessik::BTSession& client, const std::function<bool()>& condition);
    // Sends a file search over client's tracker link and waits until the
    // tracker side has it, so that whatever client sent before has arrived:
    // for a check that something was not sent.
    void SettleTrackerLink(Tessik::BTSession& client);
    // Moves the test clock a second on and waits for session's one-second
    // step, so that what follows happens early in a second.
    void StartFreshSecond(Tessik::BTSession& session);
    // Moves the engine clock on until the manager ran at least updates more
    // updates.
    bool WaitForUpdates(_dword updates);

private:
    static BTLog* sLog;
    std::unique_ptr<TestSupport::ScratchFolder> mScratch;
    std::unique_ptr<Tessik::ScopedCurrentDir> mInScratch;
};

}
