/*
 * Packs the messages of the index-server protocol into byte strings and takes them apart again. A
 * builder starts from Header, appends its fields one after another in wire order and puts data of
 * variable length last; the readers go by the fixed offsets below. A field that changes its width
 * therefore moves everything behind it, and the offsets and the reader must change with it. Texts
 * are copied as wchar_t units, so the layouts hold where wchar_t has 16 bits. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "tools/Lobby/IndexMessages.h"

#include "tools/Lobby/MessageBytes.h"

#include "Utils/LSArray.h"

#include <string.h>

namespace LobbyStandIn
{

namespace
{

const _byte _MESSAGE_VERSION = 1;
const _byte _CONNECT_VERSION = 2;
// The header's 8 bytes and the uint32 result end at 12; six filler bytes bring the text to 18.
const size_t _DESCRIPTION_AT = 18;
// The change type takes the byte at 8, so the uint16 count is at 9 and the records start at 11.
const size_t _SERVER_COUNT_AT = 9;
const size_t _SERVERS_AT = 11;
const size_t _LIST_TOTAL_AT = 9;
const size_t _LIST_COUNT_AT = 11;
const size_t _RELAY_PROTOCOL_AT = 12;
// The size is a uint32, so the data starts at 18 + 4 = 22.
const size_t _RELAY_SIZE_AT = 18;
const size_t _RELAY_DATA_AT = 22;
// The name's 16 units take 32 bytes from 8 to 40, and the password's 16 bytes end at 56, which is
// _LOGIN_SIZE.
const size_t _LOGIN_NAME_AT = 8;
const size_t _LOGIN_PASSWORD_AT = 40;
const size_t _NAME_CHARACTERS = 16;
const size_t _PASSWORD_FIELD = 16;
const size_t _SESSION_NAME_CHARACTERS = 32;

Bytes Header(_byte op, _dword context, _byte version = _MESSAGE_VERSION)
{
    Bytes bytes;
    Append<_byte>(bytes, op);
    Append<_byte>(bytes, version);
    Append<_word>(bytes, 0);
    Append<_dword>(bytes, context);
    return bytes;
}

// Total and count of a list answer, after its header and a uint8 1.
Bytes ListHeader(_byte op, _dword context, size_t total, size_t count)
{
    // Both numbers travel as uint16, so a list must stay below 65536 entries; 65536 would be
    // written as 0.
    Bytes bytes = Header(op, context);
    Append<_byte>(bytes, 1);
    Append<_word>(bytes, (_word) total);
    Append<_word>(bytes, (_word) count);
    return bytes;
}

// text in a field of characters UTF-16 units, cut or zero-filled.
void AppendField(Bytes& bytes, const std::wstring& text, size_t characters)
{
    // A text that fills the field gets no terminator: with 16 characters, "ab" is followed by 14
    // zero units, a name of 16 letters by none. Readers must stop at the field's end too.
    std::wstring field = text.substr(0, characters);
    field.resize(characters, 0);
    bytes.append(reinterpret_cast<const char*>(field.data()), characters * sizeof(wchar_t));
}

void AppendAddresses(Bytes& bytes, _byte count, const Tessik::Address* addresses)
{
    // The count is written as given while the loop stops at IPC_ENTRY_ADDRESSES, so a caller must
    // keep count within that limit for the two to agree.
    Append<_byte>(bytes, count);
    for (_byte i = 0; i < count && i < QLClientHelper1::IPC_ENTRY_ADDRESSES; i++)
        Append(bytes, addresses[i]);
}

}

QLFC::QLUID StandInServerQLUID(_dword id)
{
    QLFC::QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = id;
    return qluid;
}

QLClientHelper1::ServerRecord UsableServerRecord(const QLFC::QLUID& server, _dword serverType)
{
    return QLClientHelper1::ServerRecord{ server, serverType, 1, QLClientHelper1::IPC_SERVER_USABLE };
}

QLClientHelper1::ServerRecord AccountServerRecord()
{
    // Type 4 gives the id (4 << 16) | 1 = 0x40001: the type in the upper half, the number 1 in the
    // lower.
    return UsableServerRecord(StandInServerQLUID((_ACCOUNT_SERVER_TYPE << 16) | 1), _ACCOUNT_SERVER_TYPE);
}

_byte OpOf(const Bytes& message)
{
    // No operation of the protocol is 0, so a message cut off within its header matches no case of
    // a switch over the operations.
    return message.size() >= _HEADER_SIZE ? Read<_byte>(message, 0) : 0;
}

_dword ContextOf(const Bytes& message)
{
    return message.size() >= _HEADER_SIZE ? Read<_dword>(message, 4) : 0;
}

_dword DwordAt(const Bytes& message, size_t offset)
{
    return Read<_dword>(message, offset);
}

Bytes ServiceHeader(_byte op, _dword context)
{
    return Header(op, context);
}

void AppendDword(Bytes& message, _dword value)
{
    Append<_dword>(message, value);
}

Bytes ConnectResult(_dword result, const std::wstring& description)
{
    Bytes bytes = Header(_OP_CONNECT_RESULT, 0);
    Append<_dword>(bytes, result);
    // Fills 18 - 12 = 6 bytes. The fields before must not grow past 18, or the unsigned difference
    // wraps to a huge count.
    bytes.append(_DESCRIPTION_AT - bytes.size(), '\0');
    // One unit more than size() takes the terminator along, so an empty description still adds two
    // bytes.
    bytes.append(reinterpret_cast<const char*>(description.c_str()), (description.size() + 1) * sizeof(wchar_t));
    return bytes;
}

Bytes ServerTable(_byte changeType, const std::vector<QLClientHelper1::ServerRecord>& servers)
{
    Bytes bytes = Header(_OP_SERVERS, 0);
    Append<_byte>(bytes, changeType);
    Append<_word>(bytes, (_word) servers.size());
    // Records go out as they lie in memory, and ServersOf copies them back the same way; the
    // struct's layout is the wire layout.
    for (const QLClientHelper1::ServerRecord& server : servers)
        Append(bytes, server);
    return bytes;
}

Bytes ISList(_dword kind, const std::vector<QLClientHelper1::ISEntry>& entries)
{
    // The list is never split, so its total and its count are the same number.
    Bytes bytes = ListHeader(_OP_IS_LIST, kind, entries.size(), entries.size());
    for (const QLClientHelper1::ISEntry& entry : entries)
    {
        Append<_dword>(bytes, entry.m_Value);
        Append<_dword>(bytes, entry.m_ServerID);
        AppendAddresses(bytes, entry.m_AddressCount, entry.m_Addresses);
    }
    return bytes;
}

Bytes FSList(_dword context, const std::vector<QLClientHelper1::FSEntry>& servers, size_t first, size_t count)
{
    // The count is written before the loop and not corrected by it, so first + count must not
    // exceed the number of servers. Five servers split at 2 give total 5 with count 2, then total
    // 5 with count 3.
    Bytes bytes = ListHeader(_OP_FS_LIST, context, servers.size(), count);
    for (size_t i = first; i < first + count && i < servers.size(); i++)
    {
        Append<_dword>(bytes, servers[i].m_Value);
        AppendAddresses(bytes, servers[i].m_AddressCount, servers[i].m_Addresses);
    }
    return bytes;
}

Bytes SysInfo(_dword context, const QLClientHelper1::SysInfoRecord& record)
{
    Bytes bytes = Header(_OP_SYSINFO, context);
    Append(bytes, record);
    return bytes;
}

Bytes Versions(_dword context, const std::vector<_dword>& versions)
{
    Bytes bytes = Header(_OP_VERSIONS, context);
    // Only the array's own head is appended here, prepared for the number of versions; the values
    // follow right behind it. VersionsOf reads the count from the head's first four bytes.
    QLFC::Utils::LSArray<_dword> array;
    array.Prepare((_dword) versions.size());
    Append(bytes, array);
    for (_dword version : versions)
        Append<_dword>(bytes, version);
    return bytes;
}

Bytes ServerData(const QLFC::QLUID& sender, _byte protocol, const Bytes& data)
{
    Bytes bytes = Header(_OP_SERVER_DATA, 0);
    Append(bytes, sender);
    Append<_byte>(bytes, protocol);
    Append<_dword>(bytes, _SERVICE_VERSION);
    Append<_byte>(bytes, 0);
    Append<_dword>(bytes, (_dword) data.size());
    return bytes + data;
}

Bytes ValidateAnswer(_dword context, _dword result, _dword accountID, const std::wstring& text)
{
    Bytes bytes = Header(_OP_VALIDATE_ANSWER, context);
    Append<_dword>(bytes, result);
    Append<_dword>(bytes, accountID);
    // A field one unit longer than the text makes AppendField add the terminator.
    AppendField(bytes, text, text.size() + 1);
    return bytes;
}

Bytes CreateSessionAnswer(_dword context, _dword result, const QLFC::QLUID& user, _dword sessionUserID,
                          const std::wstring& sessionName, const std::wstring& accountName)
{
    Bytes bytes = Header(_OP_CREATE_SESSION_ANSWER, context);
    Append<_dword>(bytes, result);
    Append(bytes, user);
    // This uint32 and the single byte below hold the places of the fields after them: the session
    // user id lands at 35 and the session name at 40.
    Append<_dword>(bytes, 0);
    Append<_dword>(bytes, sessionUserID);
    Append<_byte>(bytes, 0);
    AppendField(bytes, sessionName, _SESSION_NAME_CHARACTERS);
    AppendField(bytes, accountName, _NAME_CHARACTERS);
    return bytes;
}

Bytes ConnectRequest(_word appA, _word appB, _word subA, _word subB, _dword language)
{
    Bytes bytes = Header(_OP_CONNECT, 0, _CONNECT_VERSION);
    Append<_word>(bytes, appA);
    Append<_word>(bytes, appB);
    Append<_word>(bytes, subA);
    Append<_word>(bytes, subB);
    Append<_dword>(bytes, language);
    return bytes;
}

Bytes Query(_byte op, _dword context)
{
    Bytes bytes = Header(op, context);
    // The two list queries are 11 bytes long, the others 8.
    if (op == _OP_QUERY_IS || op == _OP_QUERY_FS)
    {
        Append<_byte>(bytes, 1);
        Append<_word>(bytes, 0);
    }
    return bytes;
}

_dword ResultOf(const Bytes& connectResult)
{
    return Read<_dword>(connectResult, _HEADER_SIZE);
}

std::wstring DescriptionOf(const Bytes& connectResult)
{
    std::wstring text;
    // Ends at the terminator or at the last whole unit, so a text without terminator is returned
    // as far as it goes and an odd last byte is ignored.
    for (size_t at = _DESCRIPTION_AT; at + sizeof(wchar_t) <= connectResult.size(); at += sizeof(wchar_t))
    {
        const wchar_t character = Read<wchar_t>(connectResult, at);
        if (character == 0)
            break;
        text += character;
    }
    return text;
}

std::vector<QLClientHelper1::ServerRecord> ServersOf(const Bytes& serverTable)
{
    std::vector<QLClientHelper1::ServerRecord> servers(Read<_word>(serverTable, _SERVER_COUNT_AT));
    // The stated count is checked against the real length before anything is copied: two records
    // of 31 bytes need 11 + 62 = 73 bytes. A shorter table gives no servers at all, not the ones
    // that fit.
    if (_SERVERS_AT + servers.size() * sizeof(QLClientHelper1::ServerRecord) > serverTable.size())
        return std::vector<QLClientHelper1::ServerRecord>();
    if (!servers.empty())
        ::memcpy(servers.data(), serverTable.data() + _SERVERS_AT, servers.size() * sizeof(servers[0]));
    return servers;
}

_dword ListTotalOf(const Bytes& list)
{
    return Read<_word>(list, _LIST_TOTAL_AT);
}

_dword ListCountOf(const Bytes& list)
{
    return Read<_word>(list, _LIST_COUNT_AT);
}

std::vector<_dword> VersionsOf(const Bytes& versions)
{
    const _dword count = Read<_dword>(versions, _HEADER_SIZE);
    const size_t first = _HEADER_SIZE + sizeof(QLFC::Utils::LSArray<_dword>);
    std::vector<_dword> values;
    // A count larger than the message holds gives just the values that are there.
    for (_dword i = 0; i < count && first + (i + 1) * sizeof(_dword) <= versions.size(); i++)
        values.push_back(Read<_dword>(versions, first + i * sizeof(_dword)));
    return values;
}

Relay RelayOf(const Bytes& relay)
{
    Relay carried = { Read<_dword>(relay, _HEADER_SIZE), Read<_byte>(relay, _RELAY_PROTOCOL_AT), Bytes() };
    const _dword size = Read<_dword>(relay, _RELAY_SIZE_AT);
    // The length is compared with 22 first so that the subtraction cannot wrap. Bytes beyond the
    // stated size are dropped, and empty data can mean a size of 0 as well as a cut message.
    if (relay.size() >= _RELAY_DATA_AT && relay.size() - _RELAY_DATA_AT >= size)
        carried.mData = relay.substr(_RELAY_DATA_AT, size);
    return carried;
}

std::wstring LoginNameOf(const Bytes& login)
{
    // The exact size is what allows the copy of 32 bytes from offset 8 below.
    if (login.size() != _LOGIN_SIZE)
        return std::wstring();
    std::wstring name(_NAME_CHARACTERS, 0);
    ::memcpy(&name[0], login.data() + _LOGIN_NAME_AT, _NAME_CHARACTERS * sizeof(wchar_t));
    // Without a terminator find gives npos, and substr then keeps all 16 characters.
    return name.substr(0, name.find(L'\0'));
}

Bytes LoginPasswordOf(const Bytes& login)
{
    return login.size() == _LOGIN_SIZE ? login.substr(_LOGIN_PASSWORD_AT, _PASSWORD_FIELD) : Bytes();
}

}
