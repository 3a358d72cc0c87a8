// Test support of the scheduling tests: the session as the task manager sees
// it, with link records, LAN links, and a record of every chunk and tracker
// request.
#pragma once

#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Tasks/BTTaskManager.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace BTTest
{

// Stands in for the session under a task manager: the test sets up links, LAN membership, the
// outgoing count and resources, and the manager's calls are answered from these. Requests,
// completions, stored files and black-listed addresses are appended to lists in call order and
// nothing is transferred, so the test itself must bring about whatever should follow a request.
class RecordingTaskHost : public Tessik::IBTTaskHost
{
public:
    struct ChunkRequest
    {
        _dword mConnection, mTask, mOffset, mLength;
    };

    // Owns the links; references and pointers handed out stay valid until AddLink is called again
    // for the same number or the host goes away.
    std::map<_dword, std::unique_ptr<Tessik::BTPeerLink>> mLinks;
    std::set<_dword> mLAN;
    std::vector<ChunkRequest> mChunkRequests;
    std::vector<std::pair<_dword, _dword>> mTrackerRequests;  // {task, value}
    std::vector<_dword> mCompleted;
    // Set by the test and not derived from mLinks: adding a link does not raise it.
    _dword mOutgoing = 0;
    Tessik::IResourceManager* mResources = nullptr;
    std::vector<_dword> mStored;
    std::vector<Tessik::Address> mBlackListed;

    Tessik::BTPeerLink& AddLink(_dword connection)
    {
        // Loopback with a port made from the number, so that links differ by address: connection 3
        // gets port 40003. Numbers above 25535 would wrap around in the 16-bit port.
        const Tessik::Address address = { 0x7F000001, Tessik::Address::_TYPE_UDP, (_word) (40000 + connection) };
        mLinks[connection].reset(new Tessik::BTPeerLink(address));
        return *mLinks[connection];
    }
    Tessik::BTPeerLink* GetPeerLink(_dword connection) override
    {
        // Looks before indexing, since operator[] would insert a null link for an unknown number.
        return mLinks.count(connection) != 0 ? mLinks[connection].get() : nullptr;
    }
    _bool IsLANLink(_dword connection) override { return mLAN.count(connection) != 0; }
    _dword GetOutgoingLinkNumber() override { return mOutgoing; }
    void SendChunkRequest(_dword connection, const Tessik::BTTask& task, _dword offset, _dword length) override
    {
        mChunkRequests.push_back({ connection, task.mID, offset, length });
    }
    _bool SendTrackerRequest(Tessik::BTTask& task, _dword value) override
    {
        mTrackerRequests.push_back({ task.mID, value });
        return _true;
    }
    Tessik::IDataStream* CreateTaskStream(const Tessik::BTTask&) override { return nullptr; }
    void GetPeerAddress(_dword connection, Tessik::Address& address) override
    {
        // Needs a connection added before by AddLink, as the link is dereferenced unchecked.
        address = mLinks[connection]->mAddress;
    }
    void OnDownloadComplete(Tessik::BTTask& task) override { mCompleted.push_back(task.mID); }
    Tessik::IResourceManager* GetResources() override { return mResources; }
    void OnFileStored(Tessik::BTTask& task) override { mStored.push_back(task.mID); }
    void BlackListPeer(const Tessik::Address& address) override { mBlackListed.push_back(address); }
};

}
