// Test support of the download tests: BT sessions whose packets the test
// answers, serving one file's bytes on the peer links they host. Each says
// that it holds every file it is asked about and answers chunk requests with
// file-data pieces of 1024 bytes; a lying one also sends corrupt pieces for
// the chunks next to the ones it was asked for; a flipping one corrupts one
// byte of every piece it serves; a silent one never says whether it holds a
// file.
#pragma once

#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"

#include <string>

namespace BTTest
{

struct ServingPeer
{
    Tessik::BTSession* mSession = nullptr;
    Tessik::Address mAddress = {};  // the hosted peer-link address
    bool mLies = false;
    bool mAnswersChecks = true;  // answers whether it holds a file
    bool mFlips = false;  // flips one byte in every piece it serves
    _dword mRequests = 0;  // chunk requests answered
    _dword mServed = 0;  // file-data bytes sent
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

}
