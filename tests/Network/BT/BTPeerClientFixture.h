// Test support of the download and connection-manager tests: a client BT
// session of product "product" that hosts its peer links on loopback UDP and
// counts no link as local, serving peers that it learns as seeders or as
// peers, and downloads of one file.
#pragma once

#include "BTServingPeers.h"
#include "BTSessionFixture.h"

#include "Storage/IResourceManager.h"

#include <string>

namespace BTTest
{

class BTPeerClientFixture : public BTSessionFixture
{
protected:
    enum
    {
        _CLIENT = 40,
    };

    void SetUp() override;
    void TearDown() override;

    // A serving peer of session id that the client knows as a seeder, or as
    // a peer.
    ServingPeer& AddSeeder(_dword id, _word type, bool lies = false);
    ServingPeer& AddClientPeer(_dword id, bool lies = false);
    // Starts the download of a file of size (the served file when 0); its id.
    _dword StartDownload(_dword size = 0);
    // Waits until the task of id holds every byte.
    bool WaitForFile(_dword id);
    // The bytes in the stream of task id; empty when it has none.
    std::string StreamBytes(_dword id);

    Tessik::IResourceManager* mResources = nullptr;
    Tessik::BTSession* mClient = nullptr;
    std::string mFile;
};

}
