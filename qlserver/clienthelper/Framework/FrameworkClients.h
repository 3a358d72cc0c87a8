// QLClientHelper1::FrameworkClients: the framework's service clients, in
// routing order: the account and session clients, the chat, buddy and game
// clients its parts make, the news, game-data, master-lobby, exchange, guild
// and directory clients, then those its parts add. A packet or a server list
// goes to them in that order. Runs on the thread that pumps the framework; no
// lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

#include "qlserver/clienthelper/Framework/FrameworkParts.h"

namespace QLClientHelper1
{

class APClient;
class CVKDClient;
class DSPClient;
class ExchangeClient;
class GuildClient;
class MLPClient;
class NewsClient;
class SPClient;

class FrameworkClients
{
public:
    FrameworkClients();
    ~FrameworkClients();

    FrameworkClients(const FrameworkClients&) = delete;
    FrameworkClients& operator=(const FrameworkClients&) = delete;

    // Makes every client, the optional ones as parts says.
    void Create(const FrameworkParts& parts);
    // Deletes them in routing order, except that the directory client, which
    // hands the guild client its guild server, goes right after the
    // master-lobby client.
    void Destroy();

    // Every client by its place in routing order.
    _dword Number() const { return m_All.Number(); }
    BaseClient* At(_dword index) const { return m_All[index]; }
    // The first client of a server type; null when none.
    BaseClient* OfServerType(_dword serverType) const;

    // Each kind of client; null before Create, after Destroy, and for an
    // optional client that the parts did not make.
    APClient* Account() const { return m_pAccount; }
    SPClient* Session() const { return m_pSession; }
    ChatClient* Chat() const { return m_pChat; }
    BuddyClient* Buddy() const { return m_pBuddy; }
    GameClient* Game() const { return m_pGame; }
    NewsClient* News() const { return m_pNews; }
    CVKDClient* CVKD() const { return m_pCVKD; }
    MLPClient* MLP() const { return m_pMLP; }
    ExchangeClient* Exchange() const { return m_pExchange; }
    GuildClient* Guild() const { return m_pGuild; }
    DSPClient* DSP() const { return m_pDSP; }

private:
    void CreateDataClients();

    APClient* m_pAccount;
    SPClient* m_pSession;
    ChatClient* m_pChat;
    BuddyClient* m_pBuddy;
    GameClient* m_pGame;
    NewsClient* m_pNews;
    CVKDClient* m_pCVKD;
    MLPClient* m_pMLP;
    ExchangeClient* m_pExchange;
    GuildClient* m_pGuild;
    DSPClient* m_pDSP;
    Tessik::Array<BaseClient*> m_All;
};

}
