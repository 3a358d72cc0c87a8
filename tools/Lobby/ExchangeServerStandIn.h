// The item exchange of the lobby stand-in: it offers one item, answers the
// policy question, and sells that item to whoever buys it (any other item is
// an invalid one). It only computes: the index server stand-in hands it
// every relay to its server type and sends the answer back as the server's
// data.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

namespace LobbyStandIn
{

class ExchangeServerStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 15,
        _SERVER_TYPE = 0x800000,
        // The item on offer and the policy's two values.
        _ITEM_ID = 7001,
        _ITEM_PRICE = 250,
        _POLICY_FIRST = 5,
        _POLICY_SECOND = 30,
        _RESULT_BOUGHT = 115000,
        _RESULT_INVALID_ITEM = 115003,
    };

    static QLFC::QLUID ServerQLUID();
    static QLClientHelper1::ServerRecord ServerRecordOf();

    // The answer to a policy question, a query or a purchase; nothing for
    // any other request or one too short for its fixed part.
    static Bytes Answer(const Bytes& request);
    // The item's first text.
    static const wchar_t* const sItemName;
};

}
