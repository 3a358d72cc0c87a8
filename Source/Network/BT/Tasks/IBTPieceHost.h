// Tessik::IBTPieceHost: what the piece delivery asks of its BT session: the
// links' records, states and timers, the download budget against the file
// data of the current second, the traffic bookkeeping, and the streams that
// receive files. The session implements it. Called under the network
// manager's lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IDataStream;
struct BTPeerLink;
struct BTTask;

class IBTPieceHost
{
public:
    // The record of a peer link, or null when the link has none.
    virtual BTPeerLink* GetPeerLink(_dword connection) = 0;
    // 1 while the link of connection is connected.
    virtual _bool IsLinkConnected(_dword connection) = 0;
    // The link's timer waits milliseconds for what comes next.
    virtual void SetLinkTimer(_dword connection, int milliseconds) = 0;
    // A download budget of 0 accepts no file data.
    virtual _bool AcceptsFileData() = 0;
    // 1 when the file data of the current second reached the download
    // budget; 1 while it still leaves room (it may be reached).
    virtual _bool IsDownloadBudgetSpent() = 0;
    virtual _bool HasDownloadBudgetLeft() = 0;
    // Counts bytes of file data taken from the link of connection.
    virtual void RecordDownload(_dword connection, _dword bytes) = 0;
    // A new stream that receives task's file, or null when none can be made.
    virtual IDataStream* CreateTaskStream(const BTTask& task) = 0;

protected:
    ~IBTPieceHost() {}
};

}
