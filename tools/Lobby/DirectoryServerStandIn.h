// The directory of the lobby stand-in: it tells every caller that the
// stand-in's game-data server and guild server serve it, and keeps the data
// requests it is given (the client's value and its bytes), which it answers
// with nothing. It only computes: the index server stand-in hands it every
// relay to its server type and sends the answers back as the server's data.
// Not thread-safe; its owner locks.
#pragma once

#include "tools/Lobby/IndexMessages.h"

#include "qlserver/clienthelper/IS/IPCRecords.h"

#include <vector>

namespace LobbyStandIn
{

class DirectoryServerStandIn
{
public:
    enum : _dword
    {
        _PROTOCOL = 17,
        _SERVER_TYPE = 0x2000000,
        // The result of an answer that names a server.
        _RESULT_FOUND = 10447,
    };

    // A data request as it arrived.
    struct DataRequest
    {
        _dword mValue;
        Bytes mData;
    };

    static QLFC::QLUID ServerQLUID();
    // The records of the directory and of the game-data and guild servers it
    // names, for the lobby's server table.
    static std::vector<QLClientHelper1::ServerRecord> ServiceRecords();

    // The answer to a directory request: the game-data server for op 1, the
    // guild server for op 8; nothing for a data request (op 12, kept) and
    // for anything else or a request of the wrong size.
    Bytes Answer(const Bytes& request);

    std::vector<DataRequest> DataRequests() const { return mDataRequests; }

private:
    bool KeepDataRequest(const Bytes& request);

    std::vector<DataRequest> mDataRequests;
};

}
