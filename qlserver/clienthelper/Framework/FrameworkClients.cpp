/*
 * Makes, finds and deletes the framework's service clients. Each built-in client is held twice, by
 * a typed pointer for direct calls and in one list whose order decides routing and lookup. Create
 * fills both and Destroy empties both, so Create must not run again without a Destroy between, or
 * the list would keep the old clients beside the new ones.
 */
#include "qlserver/clienthelper/Framework/FrameworkClients.h"

#include "qlserver/clienthelper/AP/APClient.h"
#include "qlserver/clienthelper/BP/BuddyClient.h"
#include "qlserver/clienthelper/CP/ChatClient.h"
#include "qlserver/clienthelper/DP/CVKDClient.h"
#include "qlserver/clienthelper/DP/DSPClient.h"
#include "qlserver/clienthelper/DP/GuildClient.h"
#include "qlserver/clienthelper/EP/ExchangeClient.h"
#include "qlserver/clienthelper/MLP/MLPClient.h"
#include "qlserver/clienthelper/MP/GameClient.h"
#include "qlserver/clienthelper/NP/NewsClient.h"
#include "qlserver/clienthelper/SP/SPClient.h"

namespace QLClientHelper1
{

FrameworkClients::FrameworkClients()
    : m_pAccount(_null), m_pSession(_null), m_pChat(_null), m_pBuddy(_null), m_pGame(_null), m_pNews(_null),
      m_pCVKD(_null), m_pMLP(_null), m_pExchange(_null), m_pGuild(_null), m_pDSP(_null), m_All()
{
}

FrameworkClients::~FrameworkClients()
{
    Destroy();
}

void FrameworkClients::Create(const FrameworkParts& parts)
{
    m_pAccount = new APClient();
    m_pSession = new SPClient();
    m_All.Append(m_pAccount);
    m_All.Append(m_pSession);
    // The maker may be null or may itself return null; either way the pointer stays null and
    // nothing enters the list. The buddy and game clients follow the same rule.
    if (parts.mCreateChatClient != _null)
        m_pChat = parts.mCreateChatClient();
    if (m_pChat != _null)
        m_All.Append(m_pChat);
    if (parts.mCreateBuddyClient != _null)
        m_pBuddy = parts.mCreateBuddyClient();
    if (m_pBuddy != _null)
        m_All.Append(m_pBuddy);
    if (parts.mCreateGameClient != _null)
        m_pGame = parts.mCreateGameClient();
    if (m_pGame != _null)
        m_All.Append(m_pGame);
    CreateDataClients();
    // Runs last, so added clients come after the built-in ones in routing. Destroy deletes
    // whatever is appended here, so the list takes ownership.
    if (parts.mCreateClients != _null)
        parts.mCreateClients(m_All);
}

// The news, game-data, master-lobby, exchange, guild and directory clients,
// in their routing order.
void FrameworkClients::CreateDataClients()
{
    m_pNews = new NewsClient();
    m_pCVKD = new CVKDClient();
    m_pMLP = new MLPClient();
    m_pExchange = new ExchangeClient();
    m_pGuild = new GuildClient();
    // The directory client is given a reference to the guild client, which must therefore be made
    // first.
    m_pDSP = new DSPClient(*m_pGuild);
    m_All.Append(m_pNews);
    m_All.Append(m_pCVKD);
    m_All.Append(m_pMLP);
    m_All.Append(m_pExchange);
    m_All.Append(m_pGuild);
    m_All.Append(m_pDSP);
}

void FrameworkClients::Destroy()
{
    for (_dword i = 0; i < m_All.Number(); i++)
    {
        BaseClient* client = m_All[i];
        // Skipped at its own place because it was already deleted after the master-lobby client.
        // The order is thus news, game data, master lobby, directory, exchange, guild, and the
        // directory client goes before the guild client it was given.
        if (client == m_pDSP)
            continue;
        // Decided before the delete, while client is still a valid pointer to compare.
        const _bool directoryNext = client == m_pMLP;
        delete client;
        if (directoryNext)
            delete m_pDSP;
    }
    // With the list empty and the pointers null, a second Destroy, such as the destructor's,
    // deletes nothing.
    m_All.RemoveAll();
    m_pAccount = _null;
    m_pSession = _null;
    m_pChat = _null;
    m_pBuddy = _null;
    m_pGame = _null;
    m_pNews = _null;
    m_pCVKD = _null;
    m_pMLP = _null;
    m_pExchange = _null;
    m_pGuild = _null;
    m_pDSP = _null;
}

// A linear search in routing order, so when two clients share a server type the earlier one wins.
BaseClient* FrameworkClients::OfServerType(_dword serverType) const
{
    for (_dword i = 0; i < m_All.Number(); i++)
        if (m_All[i]->GetServerType() == serverType)
            return m_All[i];
    return _null;
}

}
