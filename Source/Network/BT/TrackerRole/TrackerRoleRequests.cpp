// Requests on client links: a file's peers, a game manifest, and the gate in
// front of the peer exchange.
#include "Source/Network/BT/TrackerRole/TrackerRole.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"
#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"
#include "Source/Network/BT/TrackerRole/SharingClient.h"

#include <string.h>

namespace Tessik
{

namespace
{

// Stands in for the hash of a file that was not found, both in the answer and in the call to
// OnPeerRequest.
const _byte _ZERO_HASH[BTMessage::_HASH_SIZE] = {};

// Reads the hash four bytes at a time for tracing; index 3 covers bytes 12 to 15. The memcpy
// avoids a misaligned read, and the word comes out in the machine's byte order: on a little-endian
// machine the bytes 01 02 03 04 print as 04030201.
_dword HashWord(const _byte* hash, _dword index)
{
    _dword word;
    memcpy(&word, hash + index * 4, sizeof(word));
    return word;
}

}

void TrackerRole::OnDownloadFile(_dword connection, const void* data, _dword length)
{
    BTMessageParser::WithText<BTDownloadFileMessage> request;
    Address local, remote;
    // The checks run left to right, so the task ID is looked at only once parsing has filled the
    // request. A request refused here or by the login check gets no answer at all.
    if (!BTMessageParser::ParseDownloadFile(data, length, request) || request.mFixed.mTaskID == 0 ||
        !mLinks.GetLinkAddresses(connection, local, remote))
        return;
    // Peers go only to clients that logged in.
    const SharingClient* client = ClientOf(connection, L"BTDownloadFile");
    if (client == _null || client->mLoginMode == 0)
        return;
    String product, path;
    BTFileKey::ResolveFileKey(request.mText, mLinks.GetResources(), product, path);
    _dword size = 0;
    const _byte* hash = mLinks.FindSharedFile(request.mFixed.mHash, product, path, size);
    // Room for two full draws, because FillPeerEntries may append a second one behind the first.
    PeerListEntry entries[_PEER_LIST_SEEDERS * 2];
    _dword count = 0, answer = 0;
    if (hash != _null)
    {
        // A count of 0 is traced but still answered, so the client learns the file's hash and size
        // even when no peer can be named.
        count = FillPeerEntries(entries, local);
        if (count == 0)
            Trace::PrintError(L"Request %s, return 0 peer\r\n", TraceText(path).Get());
        answer = BTMessageBuilder::BuildPeerList(mBuffer, sizeof(mBuffer), request.mFixed.mTaskID, hash, size, count,
                                                 entries);
    }
    else
    {
        const _byte* asked = request.mFixed.mHash;
        Trace::PrintError(L"[BT] Peer request bad file: %s:%.8x %.8x %.8x %.8x\r\n", TraceText(product).Get(),
                          HashWord(asked, 0), HashWord(asked, 1), HashWord(asked, 2), HashWord(asked, 3));
        // An unknown file is answered too: the client gets its task ID back with a zero hash, the
        // unknown size and no entries, instead of waiting for nothing.
        answer = BTMessageBuilder::BuildPeerList(mBuffer, sizeof(mBuffer), request.mFixed.mTaskID, _ZERO_HASH,
                                                 BTMessage::_UNKNOWN_SIZE, 0, _null);
    }
    // The answer already lies in mBuffer and Send is given only its length, so nothing between
    // building and sending may build another message there.
    mLinks.OnPeerRequest(connection, path, hash != _null ? hash : _ZERO_HASH, count);
    Send(connection, answer);
}

// Draws from mSeeders once, and a second time when the first draw gave fewer than _REPEAT_BELOW.
// If the first draw gives 3 and that is below the limit, the second writes from entries[3] on. The
// caller must therefore pass room for twice _PEER_LIST_SEEDERS.
_dword TrackerRole::FillPeerEntries(PeerListEntry* entries, const Address& local)
{
    _dword count = mSeeders.Get(entries, _PEER_LIST_SEEDERS);
    if (count < _REPEAT_BELOW)
        count += mSeeders.Get(entries + count, _PEER_LIST_SEEDERS);
    // A client whose own link is TCP is given TCP addresses. Only the type in the caller's array
    // changes; the rest of each address stays as drawn.
    if (local.mType == Address::_TYPE_TCP)
    {
        for (_dword index = 0; index < count; index++)
            entries[index].mAddress.mType = Address::_TYPE_TCP;
    }
    return count;
}

void TrackerRole::OnManifestRequest(_dword connection, const void* data, _dword length)
{
    BTMessageParser::ManifestReq request;
    if (!BTMessageParser::ParseManifestReq(data, length, request))
        return;
    SharingClient* client = mLinks.GetSharingClient(connection);
    // The mark is set before the lookup and stays set even if no manifest is found. OnPeerExchange
    // later reads it, so the order of messages on a link matters.
    if (client != _null && request.mSelector.EqualsNoCase(L"latest"))
        client->mLatest = 1;
    const GameMainManifestInfo* info = mVersions->Find(request.mProduct, request.mSelector);
    // Declared outside the branches because info may point at it until the answer is built.
    const GameMainManifestInfo none;
    if (info != _null)
    {
        Trace::PrintTime();
        Trace::Print(L"[BT]: Send Ack: id:%d, ver:%s, fn:%s, date:%s, size:%d, versions:%d\r\n", request.mTaskID,
                     TraceText(info->mVersion).Get(), TraceText(info->mFile).Get(), TraceText(info->mDate).Get(),
                     info->mSize, info->mPackages.Number());
    }
    else
    {
        Trace::PrintErrorTime();
        Trace::PrintError(L"[BT]: can not find game main manifest for %s : %s\r\n",
                          TraceText(request.mProduct).Get(), TraceText(request.mSelector).Get());
        // A failed lookup still gets an acknowledgement with the request's task ID, filled from a
        // default-constructed info.
        info = &none;
    }
    Send(connection, BTMessageBuilder::BuildGameMainManifestAck(mBuffer, sizeof(mBuffer), request.mTaskID, *info));
}

// Passes the exchange on only for a logged-in client. When latest is set, the same client must
// also have asked for a "latest" manifest before, which is what sets mLatest in OnManifestRequest.
void TrackerRole::OnPeerExchange(_dword connection, _dword id, const void* data, _dword length, _bool latest)
{
    const SharingClient* client = mLinks.GetSharingClient(connection);
    if (client == _null || !client->mLoggedIn || (latest && client->mLatest == 0))
        return;
    mLinks.AnswerPeerExchange(connection, id, data, length);
}

}
