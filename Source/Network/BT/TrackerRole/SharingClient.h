// Tessik::SharingClient: what a tracker keeps about one client link: its
// login, its user name and its last periodic report (the speeds smoothed).
// Created when the link comes up, destroyed with it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

struct SharingClient
{
    enum
    {
        _LOGIN_WORDS = 3,
        _MODE_SEEDER = 1,
    };

    Address mId;  // the client's public address from its last report
    String mUserName;
    _dword mLoginWords[_LOGIN_WORDS];
    _dword mSeeder;
    _dword mLoginMode;
    _dword mDLFileNumber;
    _dword mULFileNumber;
    _dword mDLPeerNumber;
    _dword mULPeerNumber;
    float mDLSpeed;
    float mULSpeed;
    float mDataRate;
    _dword mLatest;  // 1 once the client asked for the latest game manifest
    Address mLoginAddress;
    _dword mSessionWord;
    _bool mLoggedIn;  // 1 once a login was taken, whatever its mode

    SharingClient();

    // Stores the login's words, mode, address and session word; marks the
    // client logged in (and a seeder for mode 1 when seeder is set).
    void TakeLogin(const BTLoginMessage& login, _bool seeder);
    // Takes a report: the id, counts and data rate as given, each speed the
    // report's value when none is stored yet, else (3 x stored + value) / 4.
    // A value that is not a finite number counts as 0.
    void TakeReport(const BTClientInfoMessage& report);
    // report with every value that is not a finite number replaced by 0.
    static BTClientInfoMessage Sanitised(const BTClientInfoMessage& report);
};

}
