// Test support of the download and connection-manager tests: a client BT
// session of product "product" that hosts its peer links on loopback UDP and
// counts no link as local, serving peers that it learns as seeders or as
// peers, and downloads of one file into the pack "vkgamemain".
#pragma once

#include "tests/Network/BT/Support/BTServingPeers.h"
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Storage/Faces/IResourceManager.h"

#include "tests/Support/TestProcess.h"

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

    // The served file becomes size bytes long; before the first peer is
    // added.
    void SetFileSize(_dword size);
    // A serving peer of session id that the client knows as a seeder, or as
    // a peer.
    ServingPeer& AddSeeder(_dword id, _word type, bool lies = false);
    ServingPeer& AddClientPeer(_dword id, bool lies = false);
    // Starts the download of a file of size (the served file when 0); its id.
    _dword StartDownload(_dword size = 0);
    // The named checksum of the first size bytes of the served file (all of
    // it when 0 or larger) stored as name.
    Tessik::MD5Code FileHash(const wchar_t* name, _dword size = 0) const;
    // Waits until the file of task id passed its check and was stored.
    bool WaitForFile(_dword id);
    // The stored bytes of task id's file; empty when storage has none.
    std::string StreamBytes(_dword id);

    TestSupport::ScratchFolder mScratch;
    Tessik::IResourceManager* mResources = nullptr;
    Tessik::BTSession* mClient = nullptr;
    std::string mFile;
};

}
