#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"

namespace LobbyStandIn
{

namespace
{

const _dword _MAX_CONNECTIONS = 64;
const _dword _LOOPBACK = 0x7F000001;
// The processor's kind that opens the session of the id it is given.
const _dword _SESSION_OF_ID = 3;

// The QLUID of the index server with id 1 (server type 2).
QLFC::QLUID IndexServerQLUID()
{
    QLFC::QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = (2u << 16) | 1;
    return qluid;
}

}

// The defaults let a client log in without any setter being called. The largest size_t as
// mFSFirstPart keeps the file server list in one message, whatever its length.
IndexServerStandIn::IndexServerStandIn(Tessik::INetworkManager& manager, _dword sessionID)
    : mManager(manager), mSessionID(sessionID), mProcessor(_null), mAddress(), mConnectResult(_LOGGED_IN),
      mDescription(L"stand-in index server"), mFSFirstPart((size_t) -1), mSysInfo(),
      mValidateResult(_LOGIN_ACCEPTED), mSessionResult(_SESSION_CREATED), mSessionUser(StandInUserQLUID()),
      mSessionUserID(1), mSessionName(L"stand-in session")
{
}

IndexServerStandIn::~IndexServerStandIn()
{
    // The lock keeps the release apart from the other methods that take it; an instance that never
    // started has nothing to release.
    Tessik::ScopedLock lock(*mManager.GetLock());
    if (mProcessor != _null)
        mProcessor->Release();
}

bool IndexServerStandIn::Start()
{
    const Tessik::Address any = { _LOOPBACK, Tessik::Address::_TYPE_TCP, 0 };
    return StartAt(any);
}

bool IndexServerStandIn::StartAt(const Tessik::Address& listen)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // A second start is refused before anything is touched, so the running listener and its
    // address stay as they are.
    if (mProcessor != _null)
        return false;
    mProcessor = QLFC::QLIP::CreateQLIPProcessor();
    const Tessik::Address at = { listen.mIP, Tessik::Address::_TYPE_TCP, listen.mPort };
    Tessik::INetworkSession* session = _null;
    // Initialize opens the session, so the manager can be asked for it only afterwards; a failure
    // of either leaves session null.
    if (mProcessor->Initialize(_null, _SESSION_OF_ID, mSessionID, _MAX_CONNECTIONS))
        session = mManager.GetSession(mSessionID);
    // The order matters: the identity and this object's registration come before Listen, so the
    // first packet already finds its handler. The host address is read last, because a requested
    // port 0 becomes a real port only by listening.
    if (session == _null || !mProcessor->ConfigLocalQLUID(IndexServerQLUID()) ||
        !mProcessor->RegProtoProcessor(this) || !mProcessor->Listen(at) ||
        !session->GetHostAddress(QLFC::QLIP::QLIPProcessor::QLIP_LISTEN_GROUP, mAddress))
    {
        // Undoes everything, including an address that may have been written, so that Start can be
        // tried again on the same object.
        mProcessor->Release();
        mProcessor = _null;
        mAddress = Tessik::Address();
        return false;
    }
    return true;
}

std::wstring IndexServerStandIn::AddressText() const
{
    _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
    return Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, mAddress).Text();
}

void IndexServerStandIn::SetConnectResult(_dword result, const std::wstring& description)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // Any result other than _LOGGED_IN also keeps the server table from being sent after the
    // connect answer.
    mConnectResult = result;
    mDescription = description;
}

void IndexServerStandIn::SetServers(const std::vector<QLClientHelper1::ServerRecord>& servers)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mServers = servers;
}

void IndexServerStandIn::SetISEntries(const std::vector<QLClientHelper1::ISEntry>& entries)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mISEntries = entries;
}

void IndexServerStandIn::SetFSEntries(const std::vector<QLClientHelper1::FSEntry>& servers, size_t firstPart)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mFSEntries = servers;
    // With five servers, a firstPart of 2 gives messages of 2 and 3 entries; 5 or more gives one
    // message, and 0 an empty message followed by one with all five.
    mFSFirstPart = firstPart;
}

void IndexServerStandIn::SetSysInfo(const QLClientHelper1::SysInfoRecord& record)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mSysInfo = record;
}

void IndexServerStandIn::SetVersions(const std::vector<_dword>& versions)
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    mVersions = versions;
}

std::vector<Bytes> IndexServerStandIn::Received() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    // Returns a copy made under the lock, which stays valid while further messages arrive.
    return mReceived;
}

std::vector<Bytes> IndexServerStandIn::ReceivedOf(_byte op) const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    std::vector<Bytes> messages;
    // A message shorter than the header counts as operation 0 here.
    for (const Bytes& message : mReceived)
        if (OpOf(message) == op)
            messages.push_back(message);
    return messages;
}

std::vector<IndexServerStandIn::Answer> IndexServerStandIn::FSAnswers(_dword context) const
{
    // Also covers an empty list, which is answered by one message with total 0, so a query never
    // goes without a reply.
    if (mFSFirstPart >= mFSEntries.size())
        return { FSList(context, mFSEntries, 0, mFSEntries.size()) };
    return { FSList(context, mFSEntries, 0, mFSFirstPart),
             FSList(context, mFSEntries, mFSFirstPart, mFSEntries.size() - mFSFirstPart) };
}

std::vector<IndexServerStandIn::Answer> IndexServerStandIn::AnswersTo(const Bytes& message)
{
    // Most answers repeat the query's context, by which a client can match them; the connect
    // result and the server table carry 0.
    const _dword context = ContextOf(message);
    switch (OpOf(message))
    {
    case _OP_CONNECT:
        if (mConnectResult != _LOGGED_IN)
            return { ConnectResult(mConnectResult, mDescription) };
        // The result goes first and the table second; the callers send the answers in this order.
        return { ConnectResult(mConnectResult, mDescription), ServerTable(_SERVERS_CONNECTED, mServers) };
    case _OP_QUERY_IS:
        return { ISList(context, mISEntries) };
    case _OP_QUERY_FS:
        return FSAnswers(context);
    case _OP_QUERY_SYSINFO:
        return { SysInfo(context, mSysInfo) };
    case _OP_QUERY_VERSIONS:
        return { Versions(context, mVersions) };
    case _OP_RELAY_BY_TYPE:
        return LoginAnswers(message);
    default:
        return {};
    }
}

std::vector<IndexServerStandIn::Answer> IndexServerStandIn::Take(const void* payload, _dword length)
{
    const Bytes message(static_cast<const char*>(payload), length);
    // Recorded before it is looked at, so messages that get no answer are in Received as well.
    mReceived.push_back(message);
    return AnswersTo(message);
}

_bool IndexServerStandIn::OnReceiveByHandle(_dword handle, const void* payload, _dword length, _byte, _dword)
{
    const Peer source{ false, handle, QLFC::QLUID() };
    // The first handler that takes the packet ends the chain. A login is a relay by type too and
    // reaches Take only because these handlers leave it alone.
    if (RelayToChat(source, payload, length) || RelayToBuddy(source, payload, length) ||
        RelayToMatch(source, payload, length) || RelayToNews(source, payload, length) ||
        RelayToDirectoryServices(source, payload, length) || RelayToExchange(source, payload, length))
        return _true;
    // Take does not know the connection, so a login is noticed by the growth of mLogins. The user
    // is noted for the handle before the answers go out, so it is known by the time the client
    // acts on them.
    const size_t logins = mLogins.size();
    const std::vector<Answer> answers = Take(payload, length);
    if (mLogins.size() != logins)
        NoteLoginOf(handle);
    // Protocol and version come from each answer, since an answer need not travel as the
    // index-server protocol.
    for (const Answer& answer : answers)
        mProcessor->SendData(handle, answer.mBytes.data(), (_dword) answer.mBytes.size(), answer.mProtocol,
                             answer.mVersion);
    return _true;
}

_bool IndexServerStandIn::OnReceive(const QLFC::QLUID* source, const void* payload, _dword length, _byte, _dword)
{
    // The handle is unused for a peer with a QLUID, and source must not be null. No login is noted
    // on this path, as mHandleUsers is keyed by connection handle.
    const Peer peer{ true, 0, *source };
    if (RelayToChat(peer, payload, length) || RelayToBuddy(peer, payload, length) ||
        RelayToMatch(peer, payload, length) || RelayToNews(peer, payload, length) ||
        RelayToDirectoryServices(peer, payload, length) || RelayToExchange(peer, payload, length))
        return _true;
    for (const Answer& answer : Take(payload, length))
        mProcessor->SendDataTo(*source, answer.mBytes.data(), (_dword) answer.mBytes.size(), answer.mProtocol,
                               answer.mVersion, 0);
    return _true;
}

}
