// ClientFramework: choosing an index server by ping and connecting to it,
// and the index-server lists that the index server sends.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/IS/ISTester.h"

namespace QLClientHelper1
{

namespace
{

enum
{
    // Second values of the ping jobs: over the user's candidates, over the
    // web list, over a kind-2 list; each reports once.
    _SECOND_CANDIDATES = 3,
    _SECOND_WEB_LIST = 5,
    _SECOND_KIND_TWO = 7,
    _KIND_PING_REPORT = 1,
    _KIND_LOGIN_CHOICE = 2,
    _KIND_GAME = 4,
    _KIND_NEW_LIST = 6,
};

}

_dword ClientFramework::ConnectIS()
{
    if (!Ready(L"ConnectIS"))
        return 0;
    Tessik::Address address = Tessik::Address();
    m_pLink->GetISAddress(&address);
    if (address.mIP != 0)
        return StartISConnect();
    if (m_ISCandidates.Addresses().Number() != 0)
        StartPingJob(ISTester::_MODE_FIRST, m_ISCandidates.Addresses(), 0, _SECOND_CANDIDATES, OnISPingResult);
    return 1;
}

_dword ClientFramework::StartISConnect()
{
    m_FailureReported = _false;
    m_ISLinkGeneration = m_ISLinkGeneration == 0xFFFFFFFF ? 1 : m_ISLinkGeneration + 1;
    return m_pLink->ConnectIS(0, IPC_CONNECT_LOGIN);
}

// A link is the one that is up only while it is connected; each connect
// makes the next one, so no request of an earlier link takes it for its own.
_dword ClientFramework::CurrentISLink()
{
    return m_pLink != _null && m_pLink->IsConnected() ? m_ISLinkGeneration : TimeOutManager::_NO_LINK;
}

_dword ClientFramework::CurrentISLinkOf(void* owner)
{
    return static_cast<ClientFramework*>(owner)->CurrentISLink();
}

void ClientFramework::StartPingJob(_dword mode, const Tessik::Array<Tessik::Address>& addresses, _dword kind,
                                   _dword second, ISTester::Callback callback)
{
    m_PingJobs.Start(m_pQLIP, ISQLUID(), mode, addresses, callback, this, kind, second, m_pLog);
}

void ClientFramework::OnISPingResult(void* owner, _dword, _dword second, _dword count,
                                     const Tessik::Address* addresses, const int* roundTrips)
{
    static_cast<ClientFramework*>(owner)->ChooseIS(second, count, addresses, roundTrips);
}

// The fastest candidate gets the connection; when none answered, the web
// list is tried once after the user's candidates.
void ClientFramework::ChooseIS(_dword second, _dword count, const Tessik::Address* addresses, const int* roundTrips)
{
    const _dword best = ISTester::FastestAnswer(count, roundTrips, _true);
    if (best != ISTester::_NO_ANSWER)
    {
        m_pLink->SetISAddress(addresses[best]);
        StartISConnect();
        return;
    }
    if (second != _SECOND_CANDIDATES)
    {
        ReportNoIS(LinkISEntries());
        return;
    }
    Tessik::Array<Tessik::Address> webList;
    m_pLink->DownloadISList(&webList);
    if (webList.Number() == 0)
        ReportNoIS(_null);
    else
        StartPingJob(ISTester::_MODE_FIRST, webList, 0, _SECOND_WEB_LIST, OnISPingResult);
}

void ClientFramework::ReportNoIS(const Tessik::Array<ISEntry>* servers)
{
    UI().OnConnectISResult(0, QLFC::QLUID(), 0, L"", servers);
}

void ClientFramework::OnRecvISList(_dword kind, _dword, _dword count, const ISEntry* entries)
{
    m_ISListKind = kind;
    NoteCurrentIS(count, entries);
    if (count == 0 && kind == _KIND_PING_REPORT)
    {
        const Tessik::Array<ISPingRecord> none;
        UI().OnISPingResult(_null, 0, &none);
        return;
    }
    if (count == 0 && kind == _KIND_LOGIN_CHOICE)
    {
        m_pLink->SendConnectISReq();
        return;
    }
    if (kind == _KIND_NEW_LIST)
    {
        UI().OnNewISList(entries, count);
        return;
    }
    if (kind == _KIND_GAME)
    {
        PingForGameClient(count, entries);
        return;
    }
    if (count == 0)
        return;
    Tessik::Array<Tessik::Address> addresses;
    CollectAddresses(count, entries, addresses);
    if (kind == _KIND_LOGIN_CHOICE)
        StartPingJob(ISTester::_MODE_FIRST, addresses, kind, _SECOND_KIND_TWO, OnKindTwoPingResult);
    else
        StartPingJob(ISTester::_MODE_ALL, addresses, kind, 0, OnListPingResult);
}

// The index server of the current connection: the id of the entry that
// holds its remote address, -1 when none does.
void ClientFramework::NoteCurrentIS(_dword count, const ISEntry* entries)
{
    m_CurrentISIndex = -1;
    Tessik::Address remote = Tessik::Address();
    m_pQLIP->GetRemoteAddressOf(&remote, ISQLUID());
    if (remote.mIP == 0)
        return;
    for (_dword i = 0; i < count; i++)
    {
        for (_dword a = 0; a < IPC_ENTRY_ADDRESSES; a++)
        {
            if (entries[i].m_Addresses[a] == remote)
            {
                m_CurrentISIndex = (int) entries[i].m_ServerID;
                return;
            }
        }
    }
}

// Each entry's addresses up to its first empty one, in entry order.
void ClientFramework::CollectAddresses(_dword count, const ISEntry* entries,
                                       Tessik::Array<Tessik::Address>& addresses)
{
    for (_dword i = 0; i < count; i++)
    {
        for (_dword a = 0; a < IPC_ENTRY_ADDRESSES && entries[i].m_Addresses[a].mIP != 0; a++)
            addresses.Append(entries[i].m_Addresses[a]);
    }
}

void ClientFramework::OnKindTwoPingResult(void* owner, _dword, _dword, _dword count,
                                          const Tessik::Address* addresses, const int* roundTrips)
{
    static_cast<ClientFramework*>(owner)->StayOrMove(count, addresses, roundTrips);
}

// On a connection made without logging in: log in here unless another index
// server answers faster than this one does.
void ClientFramework::StayOrMove(_dword count, const Tessik::Address* addresses, const int* roundTrips)
{
    const _dword best = ISTester::FastestAnswer(count, roundTrips, _false);
    const int current = m_pQLIP->GetLatencyOf(ISQLUID());
    Log().Log(L"[FRMWK] CurrentPing: %d", current);
    if (best == ISTester::_NO_ANSWER || current <= roundTrips[best])
    {
        m_pLink->SendConnectISReq();
        return;
    }
    Disconnect();
    m_pLink->SetISAddress(addresses[best]);
    StartISConnect();
}

void ClientFramework::OnListPingResult(void* owner, _dword, _dword, _dword count, const Tessik::Address* addresses,
                                       const int* roundTrips)
{
    static_cast<ClientFramework*>(owner)->ReportListPings(count, addresses, roundTrips);
}

void ClientFramework::ReportListPings(_dword count, const Tessik::Address* addresses, const int* roundTrips)
{
    Tessik::Array<ISPingRecord> records;
    for (_dword i = 0; i < count; i++)
    {
        const ISPingRecord record = { 0, 0, addresses[i], (_dword) roundTrips[i] };
        records.Append(record);
    }
    UI().OnISPingResult(this, 0, &records);
}

}
