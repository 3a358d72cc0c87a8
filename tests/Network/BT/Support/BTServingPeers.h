// Test support of the download tests: BT sessions whose packets the test
// answers, serving one file's bytes on the peer links they host. Each says
// that it holds every file it is asked about (one that lacks it says so
// until the test gives it the file) and answers chunk requests with
// file-data pieces of 1024 bytes; a lying one first sends a corrupt piece at
// the start of the chunk after the one it was asked for (the first chunk
// after the last); a flipping one corrupts one byte of every piece it
// serves; a silent one never says whether it holds a file. While they hold
// their answers, none of them answers until each has been asked: a download
// then cannot come from one fast link alone, however slow the others are to
// come up. Held until the test answers, they answer nothing else: each step
// of a download is then the same whichever link is faster.
#pragma once

#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"

#include <string>
#include <vector>

namespace BTTest
{

struct ServingPeer
{
    Tessik::BTSession* mSession = nullptr;
    Tessik::Address mAddress = {};  // the hosted peer-link address
    bool mLies = false;
    bool mAnswersChecks = true;  // answers whether it holds a file
    bool mHoldsFile = true;  // the answer: it holds the file it is asked about
    _dword mChecks = 0;  // has-file questions answered
    bool mFlips = false;  // flips one byte in every piece it serves
    std::vector<_dword> mAsked;  // the offset of every chunk request it got, in order
    _dword mServed = 0;  // file-data bytes sent
    _dword mHeldBytes = 0;  // bytes of the chunk requests it keeps unanswered
};

// Makes session id of manager a serving peer of file hosting peer links of
// type on loopback; the file and the peers live until ClearServingPeers.
ServingPeer& AddServingPeer(Tessik::NetworkManager& manager, _dword id, _word type, const std::string& file,
                            bool lies);
// Makes session, which hosts its peer links already, a serving peer of
// file from now on.
ServingPeer& ServeFile(Tessik::NetworkManager& manager, Tessik::BTSession& session, const std::string& file,
                       bool lies);
void ClearServingPeers();
// From now on the serving peers keep the chunk requests they are asked and
// answer none until every one of them has been asked at least once; then
// they answer what they kept, in the order asked, and every later request
// at once.
void HoldAnswersUntilEachIsAsked();
// From now on the serving peers keep every chunk request they are asked
// until AnswerHeld; under the manager's lock.
void HoldAnswers();
// The kept requests are answered now, in the order asked; those that come
// later are kept again. Under the manager's lock.
void AnswerHeld();

}
