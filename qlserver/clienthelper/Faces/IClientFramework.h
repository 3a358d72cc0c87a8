// QLClientHelper1::IClientFramework: the lobby client that the executable
// exports to the modules of its process. Its user creates it, initialises it
// with its callbacks (IClientUI), hands it a log and its client information,
// makes requests through its IUIProcessor face and pumps it with Update on
// one thread: every callback runs inside Update or inside a request, on that
// thread. Every operation but CreateClientFramework and Initialize needs
// Initialize to have run, and none may be called after Release. Called by
// slot: the order below is a binary contract.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/ILog.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace QLClientHelper1
{

class IClientUI;
class IUIProcessor;

class IClientFramework
{
public:
    // 0: builds the protocol processor on network session sessionID (3 for
    // 0), the index-server link and the service clients; 1.
    virtual _bool Initialize(IClientUI* ui, int sessionID, int maxConnections) = 0;
    // 1 to 7.
    virtual void SetUI(IClientUI* ui) = 0;
    // Events are delivered at once (1) or wait for Update (0).
    virtual void SetAsyncCallback(_bool immediate) = 0;
    virtual _bool IsStatusSet() = 0;
    virtual IClientUI* GetUI() = 0;
    // Seconds before an unanswered timed request is reported (60).
    virtual void SetTimeOut(_dword seconds) = 0;
    // Tears everything down and destroys the framework; 1.
    virtual _bool Release() = 0;
    virtual _dword GetFrameworkVersion() = 0;
    // 8, 9: the text of a result code in the current language; the log.
    virtual void GetErrorMsg(Tessik::String* text, _dword code) = 0;
    virtual void SetLog(QLFC::Utils::ILog* log) = 0;
    // 10 to 16.
    virtual void GetLocalQLUID(QLFC::QLUID* local) = 0;
    virtual _dword GetLocalID() = 0;
    virtual void GetUserName(Tessik::String* name) = 0;
    virtual void GetSessionName(Tessik::String* name) = 0;
    virtual void GetLastErrorText(Tessik::String* text) = 0;
    virtual _dword GetSessionID() = 0;
    virtual IUIProcessor* GetUIProcessor() = 0;
    // 17 to 23.
    virtual void SetJoinValue(int value) = 0;
    // The connection to the index server: its two ends, and the address the
    // index server announced for us.
    virtual void GetISLocalAddress(Tessik::Address* address) = 0;
    virtual void GetISRemoteAddress(Tessik::Address* address) = 0;
    virtual void GetISAnnouncedAddress(Tessik::Address* address) = 0;
    virtual void Disconnect() = 0;
    // 1 from the first server-list synchronisation after the index-server
    // login until the connection goes.
    virtual _bool IsLobbyReady() = 0;
    // The pump: deferred network events, then the link and the time-outs.
    virtual void Update() = 0;
    // 24 to 29.
    virtual void SetLanguage(_dword language) = 0;
    virtual _dword GetLanguage() = 0;
    // Application ids A and B, sub ids A and B, language id.
    virtual void SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) = 0;
    virtual void SetISAddress(const Tessik::Address& address) = 0;
    virtual void SetISList(_dword count, const Tessik::Address* addresses) = 0;
    virtual void GetISList(Tessik::Array<Tessik::Address>* addresses) = 0;
    // 30 to 37: the index-server link's server table and list page.
    virtual void GetAllServers(Tessik::Array<ServerRecord>* servers) = 0;
    virtual Tessik::Array<ServerRecord*>* GetServersByType(_dword serverType) = 0;
    virtual ServerRecord* FindServer(const QLFC::QLUID* server) = 0;
    virtual void SetISListURL(const Tessik::String& url) = 0;
    virtual void GetISListURL(Tessik::String* url) = 0;
    virtual void GetISPingList(Tessik::Array<ISPingRecord>* pings) = 0;
    virtual void GetSessionUserID(_dword* id) = 0;
    virtual _bool IsHidden() = 0;

protected:
    ~IClientFramework() {}
};

}

// A new framework, not yet initialised; null when it cannot be allocated.
extern "C" QLClientHelper1::IClientFramework* CreateClientFramework();
