// The index-server list page on the web: one "scheme://a.b.c.d:port" line
// per index server, fetched into a temporary file of its own for the time of
// the reading.
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Text/StringFormatter.h"

namespace QLClientHelper1
{

namespace
{

const _char* const _LINE_TRIM = L"\r\n \t";
const _char* const _LINE_PATTERN = L"%[^:]://%[^.].%[^.].%[^.].%[^:]:%d";
const _char* const _TCP_SCHEME = L"tcp";

enum
{
    _LINE_MAX_CHARACTERS = 28,
    _FIELD_SIZE = _LINE_MAX_CHARACTERS + 4,
    _OCTET_MAX = 255,
};

// The dotted number of one field into ip; 0 when it is not one of 0 to 255.
_bool AddOctet(const _char* field, _dword& ip)
{
    const int octet = Tessik::StringFormatter::StringToLong(field);
    if (octet < 0 || octet > _OCTET_MAX)
        return _false;
    ip = (ip << 8) | (_dword) octet;
    return _true;
}

// The address of one list line; all zero when the line does not hold one.
Tessik::Address ParseLine(const Tessik::String& line)
{
    _char scheme[_FIELD_SIZE];
    _char octets[4][_FIELD_SIZE];
    int port = 0;
    if (line.Scan(_LINE_PATTERN, scheme, octets[0], octets[1], octets[2], octets[3], &port) != 6)
        return Tessik::Address();
    _dword ip = 0;
    for (const _char* octet : octets)
    {
        if (!AddOctet(octet, ip))
            return Tessik::Address();
    }
    const _word type = Tessik::StringPtr(scheme) == _TCP_SCHEME ? Tessik::Address::_TYPE_TCP : Tessik::Address::_TYPE_UDP;
    const Tessik::Address address = { ip, type, (_word) port };
    return address;
}

// Every address of the page; a line too long to be an address ends it.
void ReadPage(Tessik::TextReader& reader, Tessik::Array<Tessik::Address>& addresses)
{
    reader.SetDelimiters(L" \t");
    Tessik::String line;
    while (reader.ReadLine(line))
    {
        line.TrimLeft(_LINE_TRIM);
        line.TrimRight(_LINE_TRIM);
        if (line.Length() == 0 || line[0] == L'#')
            continue;
        if (line.Length() > _LINE_MAX_CHARACTERS)
            break;
        const Tessik::Address address = ParseLine(line);
        if (address.mIP != 0)
            addresses.Append(address);
    }
}

}

void IPC_Client::DownloadISList(Tessik::Array<Tessik::Address>* addresses)
{
    addresses->RemoveAll();
    Tessik::String file;
    if (!Tessik::FileSystem::CreateTempFile(file))
    {
        LogLine(L"[IP] ERROR DownloadISList, no temporary file");
        return;
    }
    if (Tessik::FileSystem::DownloadFile(m_ISListURL, file))
    {
        Tessik::TextReader reader;
        if (reader.LoadFile(file))
            ReadPage(reader, *addresses);
    }
    Tessik::FileSystem::Delete(file);
}

}
