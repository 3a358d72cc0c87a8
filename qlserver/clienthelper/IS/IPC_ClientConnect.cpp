// Connecting to the index server, the processor's answer, and dropping the
// connection.
#include "qlserver/clienthelper/IS/IPC_Client.h"
#include "qlserver/clienthelper/Service/ServiceNames.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Network/Sockets/AddressText.h"

namespace QLClientHelper1
{

namespace
{

// The same endpoint over the other transport.
Tessik::Address OtherTransportOf(const Tessik::Address& address)
{
    Tessik::Address other = address;
    other.mType = address.mType == Tessik::Address::_TYPE_UDP ? Tessik::Address::_TYPE_TCP : Tessik::Address::_TYPE_UDP;
    return other;
}

}

_dword IPC_Client::ConnectIS(_dword value, _dword mode)
{
    m_ConnectValue = value;
    m_ConnectMode = mode;
    m_ISList.RemoveAll();
    m_LoggedIn = 0;
    _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
    LogLine(L"[IP] SEND Connecting To IS %s",
            (const _char*) Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, m_ISAddress));
    if (m_pQLIP == _null)
        return 0;
    const Tessik::Address alternate = OtherTransportOf(m_ISAddress);
    return m_pQLIP->ConnectWithCallback(m_ISAddress, OnConnectCallback, (_dword) this,
                                        QLFC::QLIP::QLIP_CONNECT_WITHOUT_QLUID, &alternate);
}

void IPC_Client::OnConnectCallback(_dword result, _dword user, const QLFC::QLUID* server)
{
    reinterpret_cast<IPC_Client*>(user)->FinishConnect(result, server != _null ? *server : QLFC::QLUID());
}

void IPC_Client::FinishConnect(_dword result, const QLFC::QLUID& server)
{
    if (result != QLFC::QLIP::E_QLIP_SUCCESS)
    {
        LogLine(L"[IP] RECV Connected Error: %d", result);
        ReportConnectFailure(result);
        return;
    }
    _char text[QLFC::QLUID_TEXT_SIZE];
    LogLine(L"[IP] RECV IS Connected , ISQLUID: %s", FormatLinkQLUID(server, text));
    m_ISQLUID = server;
    if (m_ConnectMode == IPC_CONNECT_LOGIN)
        SendConnectISReq();
    else
        QueryISList(IPC_IS_LIST_LOGIN_CHOICE);
}

// A failed or lost connection reaches the owner as a failed login with no
// index server and no description.
void IPC_Client::ReportConnectFailure(_dword code)
{
    const QLFC::QLUID none = QLFC::QLUID();
    if (m_pReceiver != _null)
        m_pReceiver->OnConnectISResult(_false, &none, code, L"");
}

// The link is disconnected at once, whatever the processor still has to
// close.
void IPC_Client::Disconnect()
{
    if (m_pQLIP != _null)
        m_pQLIP->DisconnectQLUID(m_ISQLUID);
    m_ISQLUID = QLFC::QLUID();
    m_LoggedIn = 0;
    m_Servers.Clear();
}

void IPC_Client::OnDisconnected(const QLFC::QLUID* server, _dword)
{
    _char text[QLFC::QLUID_TEXT_SIZE];
    LogLine(L"[IP] RECV Disconnected To IS: %s", FormatLinkQLUID(server != _null ? *server : m_NoSender, text));
    Disconnect();
}

}
