// Receiving on a BT session: the checks every message passes, the statistics
// and the receive-message callback, then the dispatch by link kind and id.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"

namespace Tessik
{

// A bad category closes the link; an id the link kind does not handle is
// ignored. A check or store that the I/O thread finished meanwhile is taken
// after the message, not at the next update: a busy network thread may not
// come to its update for a while.
void BTSession::OnPacket(_dword connection, const void* data, _dword length)
{
    BTHeader header;
    if (!BTMessageParser::ParseHeader(data, length, header))
        return;
    if (header.mCategory != BTMessage::_CATEGORY)
    {
        Close(connection, _true);
        return;
    }
    mStatistics.mReceived += length;
    if (mUserCallbacks.mReceiveMessage != _null)
        mUserCallbacks.mReceiveMessage(header.mID, length);
    const double start = Clock::GetPreciseMilliseconds();
    Dispatch(GetConnectionGroup(connection), connection, header.mID, data, length);
    ReportSlowDispatch(connection, header.mID, start);
    mTaskManager.TakeFinishedCompletions();
}

void BTSession::Dispatch(_dword kind, _dword connection, _dword id, const void* data, _dword length)
{
    switch (kind)
    {
    case _LINK_TRACKER_CLIENT:
        GetTrackerRole().OnMessage(connection, data, length);
        break;
    case _LINK_TRACKER:
        DispatchTrackerLink(connection, id, data, length);
        break;
    case _LINK_PEER_OUT:
    case _LINK_PEER_IN:
        DispatchPeerLink(connection, id, data, length);
        break;
    }
}

void BTSession::DispatchTrackerLink(_dword connection, _dword id, const void* data, _dword length)
{
    switch (id)
    {
    case BTMessage::_ID_MESSAGE:
        OnServerMessage(connection, data, length);
        break;
    case BTMessage::_ID_SERVER_INFO:
        OnServerInfo(connection, data, length);
        break;
    case BTMessage::_ID_SHARE_FILE:
        OnShareFile(connection, data, length);
        break;
    case BTMessage::_ID_PEER_LIST:
        OnPeerListMessage(connection, data, length);
        break;
    case BTMessage::_ID_CHECK_FILE_ACK:
        OnCheckFileAckMessage(connection, data, length);
        break;
    case BTMessage::_ID_SHARE_MANY_FILES_ACK:
        Close(connection, _false);
        break;
    case BTMessage::_ID_MANIFEST_ACK:
        OnManifestAck(connection, data, length);
        break;
    case BTMessage::_ID_PEERS_RESPONSE:
        mPeers.OnPeerExchange(connection, id, data, length);
        break;
    }
}

void BTSession::DispatchPeerLink(_dword connection, _dword id, const void* data, _dword length)
{
    switch (id)
    {
    case BTMessage::_ID_FILE_DATA_REQ:
        mUploads.OnFileDataReq(connection, data, length);
        break;
    case BTMessage::_ID_FILE_DATA_ACK:
        mDelivery.OnFileDataAck(connection, data, length);
        break;
    case BTMessage::_ID_PRODUCT_PEERS_REQ:
    case BTMessage::_ID_PEERS_REQUEST:
    case BTMessage::_ID_PEERS_RESPONSE:
    case BTMessage::_ID_PEERS_REQUEST2:
        mPeers.OnPeerExchange(connection, id, data, length);
        break;
    case BTMessage::_ID_RESOURCE_CHECK_REQ:
        OnResourceCheckReq(connection, data, length);
        break;
    case BTMessage::_ID_RESOURCE_CHECK_ACK:
        OnResourceCheckAck(connection, data, length);
        break;
    }
}

void BTSession::ReportSlowDispatch(_dword connection, _dword id, double start)
{
    const double elapsed = Clock::GetPreciseMilliseconds() - start;
    if (elapsed <= _SLOW_DISPATCH_MS)
        return;
    Trace::PrintErrorTime();
    Trace::PrintError(L"OnReceivePacketCallback(), sid(%d), cid(%d), pid(%d)", GetSessionID(), connection, id);
    Trace::PrintError(L" time(%f)\r\n", elapsed);
}

}
