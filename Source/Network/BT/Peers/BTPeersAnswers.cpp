// The answers of a BT session's peer base to requests for more peers (52 and
// 54): a tracker or seeder answers from the records of the requested
// product, a client from its own product, both preferring peers on the
// requester's network and handing no address twice to one requester. The
// requester's public address is the one its link comes from.
#include "Source/Network/BT/Peers/BTPeers.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Math.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/Sessions/NetworkSession.h"

namespace Tessik
{

namespace
{

const _dword _SEEDER_PLACES_MAX = 8;

_dword Smaller(_dword a, _dword b)
{
    return a < b ? a : b;
}

// A random start when there are more elements than places.
_dword StartIndex(const Array<BTPeerRecord>& records, _dword places)
{
    return records.Number() > places ? Math::RandomRange(records.Number()) : 0;
}

// The seeder places: as many as wanted when the seeders allow exactly that,
// else a number between what is wanted and what there is, both included.
_dword SeederPlaces(_dword seeders, _dword wanted, _dword wantedseeders)
{
    const _dword n = Smaller(Smaller(seeders, _SEEDER_PLACES_MAX), wanted);
    if (n == wantedseeders)
        return n;
    const _dword low = Smaller(n, wantedseeders);
    const _dword gap = n > wantedseeders ? n - wantedseeders : wantedseeders - n;
    return low + Math::RandomRange(gap + 1);
}

}

void BTPeers::OnPeersRequest(_dword connection, _dword id, const void* data, _dword length)
{
    BTMessageParser::WithText<BTPeersRequestMessage> request;
    if (!BTMessageParser::ParsePeersRequest(data, length, request))
        return BTMessage::ReportMalformed(connection, id, length);
    PeerEntry requester = request.mFixed.mRequester;
    RequesterFromLink(connection, requester);
    // A requester no peer can reach is answered but not recorded.
    if (!IsAcceptablePeer(requester))
        requester.mPublic = Address();
    if (mBase.GetMode() == BTPeerBase::_MODE_SERVER)
        AnswerAsServer(connection, requester, request.mFixed.mWanted, request.mFixed.mWantedSeeders, request.mText);
    else if (mBase.GetMode() == BTPeerBase::_MODE_CLIENT)
        AnswerAsClient(connection, requester, request.mFixed.mWanted);
}

// The requester's public IPv4 address is the one its link comes from, unless
// the link joins two sessions of one address (there the claimed address is
// the better one).
void BTPeers::RequesterFromLink(_dword connection, PeerEntry& requester)
{
    Address remote = {}, local = {};
    mLinks.GetRemoteAddress(connection, remote);
    mLinks.GetLocalAddress(connection, local);
    if (remote.mIP != 0 && remote.mIP != local.mIP)
        requester.mPublic.mIP = remote.mIP;
}

void BTPeers::SendPeerAnswer(_dword connection, const BTPeerAnswer::Answer& answer)
{
    if (answer.mPeers + answer.mSeeders == 0)
        return;
    _byte message[BTMessage::_MAX_PIECE_LENGTH];
    const _dword size =
        BTMessageBuilder::BuildPeersResponse(message, sizeof(message), answer.mPeers, answer.mSeeders, answer.mEntries);
    if (size != 0)
        mLinks.Send(connection, message, size);
}

// A client answers from its one product; its seeders from the first on.
void BTPeers::AnswerAsClient(_dword connection, const PeerEntry& requester, _dword wanted)
{
    ScopedLock lock(mBase.GetLock());
    Array<BTPeerRecord>* records = mBase.GetClientRecords();
    if (records == _null)
        return;
    BTPeerRecord* record = requester.mPublic.mIP != 0 ? mBase.AddPeer(requester) : _null;
    if (wanted > 0)
    {
        BTPeerAnswer::Answer answer;
        BTPeerAnswer::Fill(answer, record, requester.mPublic, *records, StartIndex(*records, wanted),
                           mBase.GetSeederRecords(), 0, wanted, wanted);
        SendPeerAnswer(connection, answer);
    }
    if (record != _null && records->Number() > (_dword) BTPeerBase::_CLIENT_RECORDS)
        mBase.RemovePeer(requester.mPublic);
}

void BTPeers::AnswerAsServer(_dword connection, const PeerEntry& requester, _dword wanted, _dword wantedseeders,
                               StringPtr product)
{
    ScopedLock lock(mBase.GetLock());
    Array<BTPeerRecord>& seeders = mBase.GetSeederRecords();
    const _dword places = wanted - Smaller(SeederPlaces(seeders.Number(), wanted, wantedseeders), wanted);
    _bool added = _false;
    Array<BTPeerRecord>& records = mBase.GetProductRecords(product, added);
    if (added)
        Trace::Print(L"[P2P] Insert product %s in base\r\n", TraceText(product).Get());
    BTPeerRecord* record = _null;
    if (requester.mPublic.mIP != 0)
        record = &BTPeerBase::SeeRecord(records, requester, Clock::GetTickCount() / 1000);
    if (wanted > 0)
    {
        BTPeerAnswer::Answer answer;
        BTPeerAnswer::Fill(answer, record, requester.mPublic, records, StartIndex(records, places), seeders,
                           StartIndex(seeders, 0), wanted, places);
        SendPeerAnswer(connection, answer);
    }
    if (record != _null && records.Number() > (_dword) BTPeerBase::_SERVER_RECORDS)
        records.Remove(records.SearchAscending<PeerAddressOrder>(requester.mPublic).mIndex);
}

// The older product request (48): the requester is where its link comes
// from; the answer (49) is sent also without entries.
void BTPeers::OnProductPeersReq(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithText<BTProductPeersReqMessage> request;
    if (!BTMessageParser::ParseProductPeersReq(data, length, request))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_PRODUCT_PEERS_REQ, length);
    PeerEntry requester = {};
    mLinks.GetRemoteAddress(connection, requester.mPublic);
    requester.mPrivate = requester.mPublic;
    requester.mRemoteSession = mLinks.GetRemoteSessionID(connection);
    const _bool acceptable = IsAcceptablePeer(requester);
    ScopedLock lock(mBase.GetLock());
    if (mBase.GetMode() == BTPeerBase::_MODE_SERVER)
        AnswerProductAsServer(connection, requester, acceptable, request.mFixed.mWanted, request.mText);
    else if (Array<BTPeerRecord>* records = mBase.GetClientRecords())
    {
        const _dword wanted = request.mFixed.mWanted;
        BTPeerAnswer::Answer answer;
        BTPeerAnswer::FillProduct(answer, requester.mPublic, *records, StartIndex(*records, wanted),
                                  mBase.GetSeederRecords(), 0, wanted, wanted);
        SendProductAnswer(connection, wanted, answer);
        if (acceptable && !records->SearchAscending<PeerAddressOrder>(requester.mPublic).Valid() &&
            records->Number() < (_dword) BTPeerBase::_CLIENT_RECORDS)
            mBase.AddPeer(requester);
    }
}

// One to f seeder places for f of at least 2, one for 1, none or one for 0.
void BTPeers::AnswerProductAsServer(_dword connection, const PeerEntry& requester, _bool acceptable, _dword wanted,
                                      StringPtr product)
{
    Array<BTPeerRecord>& seeders = mBase.GetSeederRecords();
    const _dword f = Smaller(Smaller(wanted, seeders.Number()), 5);
    const _dword seederplaces = f >= 2 ? 1 + Math::RandomRange(f) : (f == 1 ? 1 : Math::RandomRange(2));
    const _dword places = wanted - Smaller(seederplaces, wanted);
    _bool added = _false;
    Array<BTPeerRecord>& records = mBase.GetProductRecords(product, added);
    BTPeerAnswer::Answer answer;
    BTPeerAnswer::FillProduct(answer, requester.mPublic, records, StartIndex(records, places), seeders,
                              StartIndex(seeders, 0), wanted, places);
    SendProductAnswer(connection, wanted, answer);
    if (added)
        Trace::Print(L"[P2P] Insert protuct %s in base\r\n", TraceText(product).Get());
    if (acceptable && (records.SearchAscending<PeerAddressOrder>(requester.mPublic).Valid() ||
                       records.Number() < (_dword) BTPeerBase::_SERVER_RECORDS))
        BTPeerBase::SeeRecord(records, requester, Clock::GetTickCount() / 1000);
}

void BTPeers::SendProductAnswer(_dword connection, _dword wanted, const BTPeerAnswer::Answer& answer)
{
    if (wanted == 0)
        return;
    _byte message[BTMessage::_MAX_PIECE_LENGTH];
    const _dword size = BTMessageBuilder::BuildProductPeersAck(message, sizeof(message), answer.mSeeders,
                                                               answer.mPeers, answer.mEntries);
    if (size != 0)
        mLinks.Send(connection, message, size);
}

}
