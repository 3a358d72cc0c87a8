/*
 * Turns a client's login and report messages into the record the tracker keeps for its link. A
 * login overwrites the login fields as a whole, while a report is first stripped of non-finite
 * floats and then merged, its speeds being averaged with the stored ones.
 */
#include "Source/Network/BT/TrackerRole/SharingClient.h"

#include <math.h>
#include <string.h>

namespace Tessik
{

namespace
{

float Finite(float value)
{
    return isfinite(value) ? value : 0.0f;
}

float Smoothed(float stored, float value)
{
    // A stored 0 counts as no value yet, so the first speed is taken whole. After that a new value
    // weighs one quarter: stored 100 and reported 200 give (300 + 200) / 4 = 125.
    return stored == 0.0f ? value : (3.0f * stored + value) / 4.0f;
}

}

SharingClient::SharingClient()
    : mId(), mSeeder(0), mLoginMode(0), mDLFileNumber(0), mULFileNumber(0), mDLPeerNumber(0), mULPeerNumber(0),
      mDLSpeed(0.0f), mULSpeed(0.0f), mDataRate(0.0f), mLatest(0), mLoginAddress(), mSessionWord(0),
      mLoggedIn(_false)
{
    memset(mLoginWords, 0, sizeof(mLoginWords));
}

void SharingClient::TakeLogin(const BTLoginMessage& login, _bool seeder)
{
    memcpy(mLoginWords, login.mReserved, sizeof(mLoginWords));
    mLoginMode = login.mMode;
    mLoginAddress = login.mAddress;
    mSessionWord = login.mSessionID;
    mSeeder = seeder ? 1 : 0;
    mLoggedIn = _true;
}

void SharingClient::TakeReport(const BTClientInfoMessage& report)
{
    // This must come before the smoothing: a NaN or infinity, once stored, would stay in the
    // average through every later report.
    const BTClientInfoMessage clean = Sanitised(report);
    mId = clean.mId;
    mDLPeerNumber = clean.mDLPeerNumber;
    mULPeerNumber = clean.mULPeerNumber;
    mDLFileNumber = clean.mDLFileNumber;
    mULFileNumber = clean.mULFileNumber;
    mDataRate = clean.mDataRate;
    mDLSpeed = Smoothed(mDLSpeed, clean.mDLSpeed);
    mULSpeed = Smoothed(mULSpeed, clean.mULSpeed);
}

BTClientInfoMessage SharingClient::Sanitised(const BTClientInfoMessage& report)
{
    BTClientInfoMessage clean = report;
    clean.mDLSpeed = Finite(report.mDLSpeed);
    clean.mULSpeed = Finite(report.mULSpeed);
    clean.mDataRate = Finite(report.mDataRate);
    return clean;
}

}
