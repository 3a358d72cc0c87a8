// The lobby stand-in's messages of the index-server protocol as bytes, built the
// way an index server sends its answers and a client its requests. Every
// message begins with the 8-byte service header {op, version, 0, context};
// integers are little-endian, texts UTF-16LE.
#pragma once

#include "Common/TessikTypes.h"
#include "qlserver/clienthelper/IS/IPCRecords.h"

#include <string>
#include <vector>

namespace LobbyStandIn
{

typedef std::string Bytes;

enum
{
    _HEADER_SIZE = 8,
    // The index-server protocol's type and version at the messaging processor.
    _PROTOCOL_TYPE = 3,
    _PROTOCOL_VERSION = 0x10009,
    // Result of a connect answer that logs the client in; of a login that
    // the account service accepts; of a session that is opened.
    _LOGGED_IN = 103100,
    _LOGIN_ACCEPTED = 104000,
    _SESSION_CREATED = 105000,
    // Change type of a server table whose servers came up.
    _SERVERS_CONNECTED = 1,
};

// Operations of the protocol.
enum
{
    _OP_CONNECT = 1,
    _OP_CONNECT_RESULT = 2,
    _OP_SERVERS = 3,
    _OP_QUERY_IS = 7,
    _OP_IS_LIST = 8,
    _OP_QUERY_FS = 9,
    _OP_FS_LIST = 10,
    _OP_QUERY_SYSINFO = 12,
    _OP_SYSINFO = 13,
    _OP_RELAY_TO_SERVER = 14,
    _OP_RELAY_BY_TYPE = 15,
    _OP_SERVER_DATA = 16,
    _OP_REPORT = 20,
    _OP_CLIENT_INFO = 21,
    _OP_QUERY_VERSIONS = 22,
    _OP_VERSIONS = 23,
};

// The account and session services whose login the stand-in answers: the
// account servers' type, the two protocols and their operations.
enum
{
    _ACCOUNT_SERVER_TYPE = 0x4,
    _ACCOUNT_PROTOCOL = 4,
    _SESSION_PROTOCOL = 5,
    _SERVICE_VERSION = 1,
    _OP_LOGIN = 3,
    _OP_VALIDATE_ANSWER = 4,
    _OP_CREATE_SESSION_ANSWER = 2,
    _LOGIN_SIZE = 56,
};

// A lobby server of the stand-in: its QLUID {1, id}; its record in the
// server table, usable, of version 1.
QLFC::QLUID StandInServerQLUID(_dword id);
QLClientHelper1::ServerRecord UsableServerRecord(const QLFC::QLUID& server, _dword serverType);
// The account server whose answers to a login the stand-in gives, as its
// clients find it in the server table.
QLClientHelper1::ServerRecord AccountServerRecord();

// The header's fields; 0 for a message shorter than the header.
_byte OpOf(const Bytes& message);
_dword ContextOf(const Bytes& message);
// The uint32 at offset; 0 when the message ends before it does.
_dword DwordAt(const Bytes& message, size_t offset);
// A service message's header {op, version 1, 0, context}; a uint32 behind
// a message.
Bytes ServiceHeader(_byte op, _dword context);
void AppendDword(Bytes& message, _dword value);

// The answers of an index server.
// Op 2: the result at 8, six unread bytes, the NUL-terminated text at 18.
Bytes ConnectResult(_dword result, const std::wstring& description);
// Op 3: the change type at 8, the count at 9, the 31-byte records at 11.
Bytes ServerTable(_byte changeType, const std::vector<QLClientHelper1::ServerRecord>& servers);
// Op 8 (context = kind): total and count, then each entry in its wire form
// (9 bytes and its addresses).
Bytes ISList(_dword kind, const std::vector<QLClientHelper1::ISEntry>& entries);
// Op 10: the entries [first, first + count) of servers, with the total of all.
Bytes FSList(_dword context, const std::vector<QLClientHelper1::FSEntry>& servers, size_t first, size_t count);
// Op 13: the eight values at 8.
Bytes SysInfo(_dword context, const QLClientHelper1::SysInfoRecord& record);
// Op 23: an in-packet array of packed versions at 8.
Bytes Versions(_dword context, const std::vector<_dword>& versions);

// Op 16: data of protocol from sender (uncompressed).
Bytes ServerData(const QLFC::QLUID& sender, _byte protocol, const Bytes& data);
// The account service's login answer: the result at 8, the account id at
// 12, the NUL-terminated text at 16.
Bytes ValidateAnswer(_dword context, _dword result, _dword accountID, const std::wstring& text);
// The session service's answer (136 bytes): the result at 8, the user's
// QLUID at 12, the session user id at 35, the session name (32 characters)
// at 40, the account name (16 characters) at 104; longer names are cut.
Bytes CreateSessionAnswer(_dword context, _dword result, const QLFC::QLUID& user, _dword sessionUserID,
                          const std::wstring& sessionName, const std::wstring& accountName);

// The requests of a client.
// Op 1: application ids A and B, sub ids A and B (uint16 each), language (uint32).
Bytes ConnectRequest(_word appA, _word appB, _word subA, _word subB, _dword language);
// Ops 7 and 9 (a uint8 1 and a uint16 0 after the header), ops 12 and 22 (the
// header alone), each with its context.
Bytes Query(_byte op, _dword context);

// Readers of the answers above, for checks; each returns what its message
// holds, or an empty result when the message is too short for it.
_dword ResultOf(const Bytes& connectResult);
std::wstring DescriptionOf(const Bytes& connectResult);
std::vector<QLClientHelper1::ServerRecord> ServersOf(const Bytes& serverTable);
// The total and the count of an op 8 or op 10 message.
_dword ListTotalOf(const Bytes& list);
_dword ListCountOf(const Bytes& list);
std::vector<_dword> VersionsOf(const Bytes& versions);

// What a relay to a server type (op 15) carries: the type, the protocol and
// the data; data empty when the message is too short for its stated size.
struct Relay
{
    _dword mServerType;
    _byte mProtocol;
    Bytes mData;
};
Relay RelayOf(const Bytes& relay);
// A login's user name (up to its terminator, at most 16 characters) and its
// 16-byte password field; empty when the login is not 56 bytes.
std::wstring LoginNameOf(const Bytes& login);
Bytes LoginPasswordOf(const Bytes& login);

}
