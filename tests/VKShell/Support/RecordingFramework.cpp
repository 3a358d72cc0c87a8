/*
 * Turns each request of interest into a line of text in mCalls, so a test can compare both the
 * calls and their order. The constructor makes the instance the live one, Make hands it out, and
 * Initialize stores the callbacks through which the test then plays the lobby. Error names and the
 * result of Initialize come from fields the test sets beforehand.
 */
#include "tests/VKShell/Support/RecordingFramework.h"

#include <algorithm>

namespace
{

RecordingFramework* sLive = nullptr;

// Keeps the low byte of each character, so plain ASCII comes through unchanged. Null gives an
// empty text.
std::string Narrow(const _char* text)
{
    std::string narrow;
    for (; text != nullptr && *text != 0; text++)
        narrow += (char) *text;
    return narrow;
}

}

RecordingFramework::RecordingFramework()
{
    sLive = this;
}

RecordingFramework::~RecordingFramework()
{
    sLive = nullptr;
}

// Gives out the live instance without passing ownership; the test keeps it and destroys it.
QLClientHelper1::IClientFramework* RecordingFramework::Make()
{
    if (sLive != nullptr)
        sLive->mCalls.push_back("Create");
    return sLive;
}

size_t RecordingFramework::Count(const std::string& call) const
{
    return (size_t) std::count(mCalls.begin(), mCalls.end(), call);
}

_bool RecordingFramework::Initialize(QLClientHelper1::IClientUI* ui, int sessionID, int maxConnections)
{
    mUI = ui;
    mCalls.push_back("Initialize " + std::to_string(sessionID) + " " + std::to_string(maxConnections));
    return mInitializes;
}

_bool RecordingFramework::Release()
{
    mCalls.push_back("Release");
    return _true;
}

// A code without a name gives an empty text, not an error.
void RecordingFramework::GetErrorMsg(Tessik::String* text, _dword code)
{
    const auto name = mErrorNames.find(code);
    *text = name != mErrorNames.end() ? name->second.c_str() : L"";
}

void RecordingFramework::SetLog(QLFC::Utils::ILog* log)
{
    mLog = log;
    mCalls.push_back("SetLog");
}

void RecordingFramework::Update()
{
    // Recorded before the hook runs, so a hook that counts updates already sees the current one.
    mCalls.push_back("Update");
    if (mOnUpdate)
        mOnUpdate();
}

void RecordingFramework::SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    mCalls.push_back("SetClientInfo " + std::to_string(appA) + " " + std::to_string(appB) + " " +
                     std::to_string(subA) + " " + std::to_string(subB) + " " + std::to_string(language));
}

void RecordingFramework::SetISList(_dword count, const Tessik::Address* addresses)
{
    mISList.assign(addresses, addresses + count);
    mCalls.push_back("SetISList");
}

_dword RecordingFramework::ConnectIS()
{
    mCalls.push_back("ConnectIS");
    return 1;
}

_dword RecordingFramework::Validate(const _char* userName, const _char* password)
{
    // Kept apart from the call line, which names the user alone.
    mPassword = password;
    mCalls.push_back("Validate " + Narrow(userName));
    return 1;
}

_dword RecordingFramework::QueryISList(_dword kind)
{
    mCalls.push_back("QueryISList " + std::to_string(kind));
    return 1;
}

_dword RecordingFramework::QueryFSList(_dword value)
{
    mCalls.push_back("QueryFSList " + std::to_string(value));
    return 1;
}

_dword RecordingFramework::QueryAvailableVersion(_dword value)
{
    mCalls.push_back("QueryAvailableVersion " + std::to_string(value));
    return 1;
}
