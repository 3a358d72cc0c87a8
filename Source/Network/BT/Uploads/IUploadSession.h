// Tessik::IUploadSession: what the upload manager needs of the session whose
// peers it serves: the state of a link, the send of one piece, the upload
// bookkeeping and budget, and the one send buffer; and what the shares need of
// it: whether a requesting link is local, the tracker link that hears of
// unshared files, and the tracker role's table of game manifests. Called under
// the network manager's lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IUploadSession
{
public:
    // 1 while the link of connection is connected.
    virtual _bool IsLinkConnected(_dword connection) = 0;
    // Sends size bytes of message to the link at once; 1 on success.
    virtual _bool SendPiece(_dword connection, const void* message, _dword size) = 0;
    // Counts bytes of file data sent to the link of connection.
    virtual void RecordUpload(_dword connection, _dword bytes) = 0;
    // The upload budget in bytes per second (-1 unlimited) and the file data
    // bytes sent in the current second.
    virtual int GetUploadBudget() = 0;
    virtual _dword GetUploadedThisSecond() = 0;
    // The send buffer: room for the largest read plus one piece header.
    virtual _byte* GetSendBuffer() = 0;
    // 1 when a stream must match its recorded checksum before it is served.
    virtual _bool VerifiesUploads() = 0;
    // 1 when the link of connection reaches a peer of the local network.
    virtual _bool IsLANLink(_dword connection) = 0;
    // Sends a message to the tracker link; 0 without one.
    virtual _bool SendToTracker(const void* message, _dword length) = 0;
    // A shared game manifest file of product joins the tracker role's
    // versions; 1 when it did.
    virtual _bool RegisterGameMainManifest(const _char* product, const _char* file) = 0;

protected:
    ~IUploadSession() {}
};

}
