// Tessik::BTSessionOptions: what the owner of a BT session chose for its
// downloads and uploads: whether new downloads wait for activation, which
// checks the local file by checksum (hold-for-check, default off); whether a
// piece is checked against its file before it is served (verify-uploads,
// default on; a seeder serves without); and whether the owner said that its
// downloads are finished, which each new tracker link hears again. Every
// finished download is verified whatever the owner says, so its
// verify-downloads word is not kept. Under the network manager's lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class BTSessionOptions
{
public:
    BTSessionOptions() : mHoldForCheck(0), mVerifyUploads(1), mDownloadFinished(_false) {}

    // The option words of the session's SetOptions slot.
    void Set(_dword holdforcheck, _dword verifyuploads)
    {
        mHoldForCheck = holdforcheck;
        mVerifyUploads = verifyuploads;
    }
    _bool HoldsForCheck() const { return mHoldForCheck != 0; }
    _bool VerifiesUploads() const { return mVerifyUploads != 0; }
    // A seeder's login: its files are the reference, pieces are not checked.
    void ServeUnchecked() { mVerifyUploads = 0; }
    void MarkDownloadFinished() { mDownloadFinished = _true; }
    _bool IsDownloadFinished() const { return mDownloadFinished; }

private:
    _dword mHoldForCheck;
    _dword mVerifyUploads;
    _bool mDownloadFinished;
};

}
