// The builders of the peer-to-peer messages. Each fills the caller's buffer of
// capacity bytes with one message and returns its size, or 0 when the message
// does not fit the buffer or its limit (1024 bytes; 2048 for the manifest
// answer). Texts that the protocol cuts (user name, search name, search and
// check keys, string pairs) are cut; other over-long input is refused.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"

namespace Tessik
{

struct GameMainManifestInfo;

namespace BTMessageBuilder
{

// A message of the header alone (3, 25 and the other empty messages).
_dword BuildEmpty(void* buffer, _dword capacity, _dword id);
// 1: a text for the user.
_dword BuildMessage(void* buffer, _dword capacity, StringPtr text);
// 2 (36 bytes): the address as given; the caller replaces an IPv4 address 0.
_dword BuildLogin(void* buffer, _dword capacity, _dword protocolid, _dword mode, const Address& address,
                  _dword session);
// 4 (76 bytes).
_dword BuildServerInfo(void* buffer, _dword capacity, _dword clients, _dword connection, const Address& address);
// 5 (88 bytes): the report's values; its header and zero area are set here.
_dword BuildClientInfo(void* buffer, _dword capacity, const BTClientInfoMessage& report);
// 6 (516 bytes): the name cut to 255 units.
_dword BuildUserName(void* buffer, _dword capacity, StringPtr name);
// 17: the name cut to 509 units.
_dword BuildSearchFile(void* buffer, _dword capacity, StringPtr name);
// 18: the hash, size and string pair.
_dword BuildShareFile(void* buffer, _dword capacity, const _byte* hash, _dword size, StringPtr file,
                      StringPtr product);
// 19: the key cut to 497 units.
_dword BuildDownloadFile(void* buffer, _dword capacity, _dword task, _dword kind, const _byte* hash, StringPtr key);
// 20: at most 82 of the count entries (asserts "peernumber == 0 || peeraddresses != _null").
_dword BuildPeerList(void* buffer, _dword capacity, _dword task, const _byte* hash, _dword size, _dword count,
                     const PeerListEntry* entries);
// 21 (24 bytes).
_dword BuildUnShareFile(void* buffer, _dword capacity, const _byte* hash, _dword word);
// 22: the key cut to 499 units.
_dword BuildCheckFileReq(void* buffer, _dword capacity, _dword task, const _byte* hash, StringPtr key);
// 23.
_dword BuildCheckFileAck(void* buffer, _dword capacity, _dword same, _dword task, const _byte* hash, _dword size,
                         StringPtr name);
// 28 (8 bytes).
_dword BuildDownloadFinish(void* buffer, _dword capacity);
// 29: refused beyond 1024 bytes.
_dword BuildGameMainManifestReq(void* buffer, _dword capacity, _dword task, StringPtr product, StringPtr selector);
// 30: refused beyond 2048 bytes; a size of 0 gives the 38-byte "no such
// manifest" answer whatever the other fields hold.
_dword BuildGameMainManifestAck(void* buffer, _dword capacity, _dword task, const GameMainManifestInfo& info);
// 33: the string pair cut to 1008 bytes.
_dword BuildFileDataReq(void* buffer, _dword capacity, _dword task, _dword offset, _dword length, StringPtr product,
                        StringPtr file);
// 34: refused for a piece over 1024 bytes.
_dword BuildFileDataAck(void* buffer, _dword capacity, _dword task, _dword offset, const void* data, _dword length);
// 48.
_dword BuildProductPeersReq(void* buffer, _dword capacity, _dword wanted, StringPtr product);
// 49: the peers first, then the seeders.
_dword BuildProductPeersAck(void* buffer, _dword capacity, _dword seeders, _dword peers, const PeerEntry* entries);
// 50: refused beyond 1024 bytes.
_dword BuildResourceCheckReq(void* buffer, _dword capacity, _dword task, const _byte* hash, StringPtr key);
// 51 (12 bytes).
_dword BuildResourceCheckAck(void* buffer, _dword capacity, _dword task, _dword has);
// 52 (or 54 with id): refused beyond 1024 bytes.
_dword BuildPeersRequest(void* buffer, _dword capacity, _dword id, const PeerEntry& own, _dword wanted,
                         _dword wantedseeders, StringPtr product);
// 54 with one wanted seeder.
_dword BuildPeersRequest2(void* buffer, _dword capacity, const PeerEntry& own, _dword wanted, StringPtr product);
// 53: the peers first, then the seeders.
_dword BuildPeersResponse(void* buffer, _dword capacity, _dword peers, _dword seeders, const PeerEntry* entries);

}

}
