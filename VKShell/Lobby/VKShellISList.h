// The cached index-server list "VKShell\NewISList.cfg" in the launcher's
// archive: one line per index-server address,
// "tcp|udp://a.b.c.d:port|server id|1|9".
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace VKShellISList
{

// Appends the line of one address of the index server with that id.
void AppendLine(Tessik::String& text, const Tessik::Address& address, _dword serverID);

// Rewrites the file whole with the lines; 0 without a resource manager or
// when the save fails.
_bool Save(const Tessik::String& text);

// The address texts (first fields) of the file's lines whose third field is
// 1 and fourth is 9, in file order; other lines are passed over. 0 when
// there is no file.
_bool LoadAddresses(Tessik::Array<Tessik::String>& addresses);

}
