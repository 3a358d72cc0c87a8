// Test support of the download tests: a swarm of this process on loopback,
// the engine's tracker role and a seeder, BT sessions of the test's network
// manager at ports the system chooses. Both serve the files of the
// launcher's product that the process's one storage keeps in the product's
// folder, as a seeder of several products keeps them, so a client of the
// same process finds nothing of them before they arrive. Either can stop and
// start again: the tracker on its port, the seeder on a new port, or logged
// in again at a tracker that came back. Used on the test's thread.
#pragma once

#include "Source/Network/BT/Downloader/BTDownloader.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <string>
#include <vector>

namespace DownloadTest
{

// The launcher's product, which the swarm serves, and the folder its seeder
// keeps it in.
const wchar_t* const _SWARM_PRODUCT = L"VK_NDX_XJ";
const wchar_t* const _SWARM_PRODUCT_FOLDER = L"vk_ndx_xj";

// A file the swarm serves: its stored name below the product's folder and
// its bytes.
struct SwarmFile
{
    std::wstring mRealName;
    std::string mBody;
};

class LoopbackSwarm
{
public:
    enum
    {
        // The session ids of the tracker and the seeder; a client names the
        // tracker's when it connects.
        _TRACKER = 20,
        _SEEDER = 21,
    };

    // The sessions belong to network, which releases those still running.
    explicit LoopbackSwarm(Tessik::NetworkManager& network);

    // Stores the files below the product's folder in a new pack at pack,
    // with the checksums of their names, and makes products folders of their
    // own (mount mode 1). 1 when every file was stored.
    bool StoreFiles(Tessik::IResourceManager& resources, const std::wstring& pack, const std::vector<SwarmFile>& files);

    // Hosts the tracker role on loopback UDP at port (one the system chooses
    // when 0); it admits a seeder from loopback and knows the stored files.
    bool StartTracker(_word port = 0);
    void StopTracker();
    // Connects the seeder to the tracker, logs it in as the seeder at a new
    // port the system chose and shares the stored files; 1 once the tracker
    // holds it as its seeder.
    bool StartSeeder();
    // The running seeder, whose tracker link went away, connects to the
    // tracker again and logs in once more; 1 once the tracker holds it as its
    // seeder.
    bool LogInSeederAgain();
    void StopSeeder();

    // The client's file downloader made as the launcher makes it, on a BT
    // session of id that dials this swarm's tracker (its session runs under
    // an id of its own in this process) and takes the loopback seeders that
    // the peer exchange hands it.
    Tessik::BTDownloader* CreateClient(_dword id, _dword maxconnections);

    Tessik::BTSession* GetTracker() const { return mTracker; }
    // Where the tracker hosts its client links.
    const Tessik::Address& GetTrackerAddress() const { return mTrackerAddress; }
    // Where the seeder announced its peer links.
    const Tessik::Address& GetSeederAddress() const { return mSeederAddress; }

private:
    bool ConnectSeeder();
    bool LogInSeeder();
    void Release(Tessik::BTSession*& session);

    Tessik::NetworkManager& mNetwork;
    std::vector<std::wstring> mFiles;
    Tessik::BTSession* mTracker;
    Tessik::BTSession* mSeeder;
    Tessik::Address mTrackerAddress;
    Tessik::Address mSeederAddress;
};

}
