/*
 * Writes and reads the cached index-server list as lines of four fields separated by bars. Callers
 * build the whole text with AppendLine and pass it to Save; LoadAddresses later returns the
 * address fields.
 */
#include "VKShell/Lobby/VKShellISList.h"
#include "VKShell/Settings/VKShellSettingsFile.h"

#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Network/Sockets/AddressText.h"

namespace VKShellISList
{

namespace
{

const _char* const _IS_LIST = L"VKShell\\NewISList.cfg";
const _dword _FIELDS = 4;

}

void AppendLine(Tessik::String& text, const Tessik::Address& address, _dword serverID)
{
    text += Tessik::AddressText::WithScheme(address);
    // Server id 12 ends the line with |12|1|9. LoadAddresses accepts only this 1 and 9, so change
    // both places together.
    text += Tessik::StringFormatter::FormatString3(L"|%d|%d|%d\r\n", serverID, 1, 9);
}

_bool Save(const Tessik::String& text)
{
    return VKShellSettingsFile::Rewrite(_IS_LIST, text);
}

_bool LoadAddresses(Tessik::Array<Tessik::String>& addresses)
{
    Tessik::TextReader reader;
    if (!VKShellSettingsFile::Load(_IS_LIST, reader))
        return _false;
    Tessik::String fields[_FIELDS];
    _dword count = 0;
    while (VKShellSettingsFile::ReadFields(reader, fields, _FIELDS, count))
    {
        // The count is tested first, so a short line is rejected before its fields are converted.
        if (count == _FIELDS && Tessik::StringFormatter::StringToLong(fields[2]) == 1 &&
            Tessik::StringFormatter::StringToLong(fields[3]) == 9)
            addresses.Append(fields[0]);
    }
    return _true;
}

}
