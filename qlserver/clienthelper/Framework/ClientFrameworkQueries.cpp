// ClientFramework: the queries and settings that the framework hands on to
// its processor, its link and the result messages.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/AP/APClient.h"

namespace QLClientHelper1
{

// Without a message table the text is set to an empty string, so the caller never keeps an old
// one.
void ClientFramework::GetErrorMsg(Tessik::String* text, _dword code)
{
    *text = m_pErrorMsg != _null ? m_pErrorMsg->GetErrorMsg(code) : Tessik::String();
}

void ClientFramework::SetLanguage(_dword language)
{
    if (m_pErrorMsg != _null)
        m_pErrorMsg->SetLanguage(language);
}

// Gives 0 when there is no message table to ask.
_dword ClientFramework::GetLanguage()
{
    return m_pErrorMsg != _null ? m_pErrorMsg->GetLanguage() : 0;
}

void ClientFramework::GetLocalQLUID(QLFC::QLUID* local)
{
    m_pQLIP->CopyLocalQLUID(*local);
}

_dword ClientFramework::GetLocalID()
{
    // The local ID is one field of the local QLUID, not a separately stored number.
    return m_pQLIP->GetLocalQLUID()->m_Field2;
}

// The name lives in the account client; before that client exists the result is an empty string.
void ClientFramework::GetUserName(Tessik::String* name)
{
    *name = m_Clients.Account() != _null ? m_Clients.Account()->GetUserName() : Tessik::String();
}

_dword ClientFramework::GetSessionID()
{
    return m_pQLIP->GetSessionID();
}

QLFC::QLUID ClientFramework::ISQLUID()
{
    // Value-initialised first, so the result is defined even if the link writes nothing into it.
    QLFC::QLUID server = QLFC::QLUID();
    m_pLink->GetISQLUID(&server);
    return server;
}

// This getter and the two after it work in two steps: the link names the index server's QLUID,
// then the processor looks up the address of that connection.
void ClientFramework::GetISLocalAddress(Tessik::Address* address)
{
    m_pQLIP->GetLocalAddressOf(address, ISQLUID());
}

void ClientFramework::GetISRemoteAddress(Tessik::Address* address)
{
    m_pQLIP->GetRemoteAddressOf(address, ISQLUID());
}

void ClientFramework::GetISAnnouncedAddress(Tessik::Address* address)
{
    m_pQLIP->GetAnnouncedAddressOf(address, ISQLUID());
}

void ClientFramework::SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    m_pLink->SetClientInfo(appA, appB, subA, subB, language);
    // The language goes to the link and is also kept in the framework, whereas SendClientInfo only
    // passes it on.
    m_LanguageID = language;
}

void ClientFramework::SetISAddress(const Tessik::Address& address)
{
    // The address is recorded with the candidates and also given to the link; the candidate list
    // that gets pinged does not change.
    m_ISCandidates.SetFixed(address);
    m_pLink->SetISAddress(address);
}

void ClientFramework::SetISList(_dword count, const Tessik::Address* addresses)
{
    // Replaces the whole list, so a count of 0 empties it; the link is not told.
    m_ISCandidates.Replace(count, addresses);
}

void ClientFramework::GetAllServers(Tessik::Array<ServerRecord>* servers)
{
    m_pLink->GetAllServers(servers);
}

Tessik::Array<ServerRecord*>* ClientFramework::GetServersByType(_dword serverType)
{
    return m_pLink->GetServersByType(serverType);
}

ServerRecord* ClientFramework::FindServer(const QLFC::QLUID* server)
{
    return m_pLink->FindServer(server);
}

void ClientFramework::SetISListURL(const Tessik::String& url)
{
    m_pLink->SetISListURL(url);
}

void ClientFramework::GetISListURL(Tessik::String* url)
{
    m_pLink->GetISListURL(url);
}

const Tessik::Array<ISEntry>* ClientFramework::LinkISEntries()
{
    return m_pLink->GetISEntries();
}

}
