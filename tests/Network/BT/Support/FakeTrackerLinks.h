// Test support of the tracker role: client links that exist only as
// records. Sends, closes and callbacks are recorded; one shared file can be
// set. No socket is involved.
#pragma once

#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"

#include <map>
#include <string>
#include <vector>

namespace BTTest
{

struct SentMessage
{
    _dword mConnection;
    std::vector<_byte> mBytes;
};

class FakeTrackerLinks : public Tessik::ITrackerLinks
{
public:
    // A link up with the two addresses (records nothing else).
    void AddLink(_dword connection, const Tessik::Address& local, const Tessik::Address& remote);
    void RemoveLink(_dword connection);
    // Makes the session share one file (hash, product, path, size).
    void ShareFile(const _byte* hash, const std::wstring& product, const std::wstring& path, _dword size);

    _bool SendToLink(_dword connection, const void* data, _dword length) override;
    void CloseLink(_dword connection, _bool notify) override;
    _bool GetLinkAddresses(_dword connection, Tessik::Address& local, Tessik::Address& remote) override;
    _dword GetClientLinkNumber() override;
    _dword GetFirstClientLink() override;
    _dword GetNextClientLink(_dword connection) override;
    _dword GetProtocolId() override { return mProtocolId; }
    Tessik::SharingClient* GetSharingClient(_dword connection) override;
    void SetSharingClient(_dword connection, Tessik::SharingClient* client) override;
    Tessik::IResourceManager* GetResources() override;
    const _byte* FindSharedFile(const _byte* hash, Tessik::StringPtr product, Tessik::StringPtr path,
                                _dword& size) override;
    void AnswerPeerExchange(_dword connection, _dword id, const void* data, _dword length) override;
    void OnClientLogin(_dword connection) override;
    void OnClientLogout(_dword connection) override;
    void OnPeerRequest(_dword connection, Tessik::StringPtr path, const _byte* hash, _dword entries) override;

    _dword mProtocolId = 0;
    std::vector<SentMessage> mSent;
    std::vector<std::pair<_dword, _bool>> mClosed;
    std::vector<SentMessage> mPeerExchange;
    std::vector<_dword> mLogins;
    std::vector<_dword> mLogouts;
    std::vector<std::wstring> mPeerRequests;

private:
    struct Link
    {
        Tessik::Address mLocal;
        Tessik::Address mRemote;
        Tessik::SharingClient* mClient;
    };

    std::map<_dword, Link> mLinks;
    std::vector<_byte> mSharedHash;
    std::wstring mSharedProduct;
    std::wstring mSharedPath;
    _dword mSharedSize = 0;
};

}
