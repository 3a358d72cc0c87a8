// The news server of the lobby stand-in: it answers every news query with
// one news text of three parts in the language asked for. It only computes:
// the index server stand-in hands it every relay to its server and sends the
// answer back as the server's data.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace LobbyStandIn
{

class NewsServerStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 11,
        _SERVER_TYPE = 0x20000,
        _RESULT_NEWS = 102000,
    };

    static QLFC::QLUID ServerQLUID();
    static QLClientHelper1::ServerRecord ServerRecordOf();
    static bool Serves(const QLFC::QLUID& target);

    // The answer to a news query ({op 1, version, 0, context, language});
    // nothing for any other request.
    static Bytes Answer(const Bytes& request);
    // The three parts of the news text.
    static const wchar_t* const sParts[3];
};

}
