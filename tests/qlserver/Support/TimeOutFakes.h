// Test doubles around the time-out manager: a user interface, a framework and
// a log that write what reaches them into one journal, in order.
#pragma once

#include "Utils/LogBase.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"

#include <string>
#include <vector>

// Handing one journal to several fakes is what makes their relative order visible, for example a
// log line, then "Disconnect", then a report.
typedef std::vector<std::wstring> Journal;

// The time-out reports, one journal line each with the arguments.
class JournalUI : public QLClientHelper1::IClientUI
{
public:
    // Keeps a reference, so the journal must outlive this object.
    explicit JournalUI(Journal& journal) : mJournal(journal) {}

    void OnCreateSessionResult(_dword result) override;
    // The server id is written only as "server" or "no-server", and the list only as present or
    // absent.
    void OnConnectISResult(_dword connected, QLFC::QLUID server, _dword code, const _char* description,
                           const Tessik::Array<QLClientHelper1::ISEntry>* servers) override;
    // The room pointer is left out of the line, so a test cannot tell from the journal whether one
    // was passed.
    void OnCreateRoomResult(_dword context, _dword result, const void* room) override;
    void OnDataResponse(_dword result, _dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                        _dword length, const void* payload) override;
    void OnSellRes(_dword result, _dword value, _dword context) override;
    void OnBuyRes(_dword result, const Tessik::Array<_dword>* failedIDs) override;

private:
    Journal& mJournal;
};

// "log <line>" for each line.
class JournalLog : public QLFC::Utils::LogBase
{
public:
    explicit JournalLog(Journal& journal) : mJournal(journal) {}

    // The prefix keeps a log line from being mistaken for a report with the same text.
    void Log(const _char* format, ...) override;

private:
    Journal& mJournal;
};

// "Disconnect" for each Disconnect; every other operation does nothing.
class JournalFramework : public QLClientHelper1::IClientFramework
{
public:
    // The journal is the only state here, so what the setters receive is dropped and the getters
    // return constants.
    explicit JournalFramework(Journal& journal) : mJournal(journal) {}

    void Disconnect() override { mJournal.push_back(L"Disconnect"); }

    // Reports success but does not keep the interface, so GetUI still returns null afterwards.
    _bool Initialize(QLClientHelper1::IClientUI*, int, int) override { return _true; }
    void SetUI(QLClientHelper1::IClientUI*) override {}
    void SetAsyncCallback(_bool) override {}
    _bool IsStatusSet() override { return _false; }
    // Code under test cannot reach the interface through the framework and has to be given its
    // JournalUI directly.
    QLClientHelper1::IClientUI* GetUI() override { return _null; }
    void SetTimeOut(_dword) override {}
    // Does not delete the object; whoever created it still owns it, so it may live on the stack.
    _bool Release() override { return _true; }
    _dword GetFrameworkVersion() override { return 1; }
    // Like the other getters with an output parameter, this writes nothing: the caller's variable
    // keeps its earlier value and should be initialised.
    void GetErrorMsg(Tessik::String*, _dword) override {}
    void SetLog(QLFC::Utils::ILog*) override {}
    void GetLocalQLUID(QLFC::QLUID*) override {}
    _dword GetLocalID() override { return 0; }
    void GetUserName(Tessik::String*) override {}
    void GetSessionName(Tessik::String*) override {}
    void GetLastErrorText(Tessik::String*) override {}
    _dword GetSessionID() override { return 0; }
    // Null, so code that calls through the result cannot run against this fake.
    QLClientHelper1::IUIProcessor* GetUIProcessor() override { return _null; }
    void SetJoinValue(int) override {}
    void GetISLocalAddress(Tessik::Address*) override {}
    void GetISRemoteAddress(Tessik::Address*) override {}
    void GetISAnnouncedAddress(Tessik::Address*) override {}
    // The lobby counts as not ready at all times, even after Initialize has returned true.
    _bool IsLobbyReady() override { return _false; }
    void Update() override {}
    void SetLanguage(_dword) override {}
    // Stays 1 whatever SetLanguage was given.
    _dword GetLanguage() override { return 1; }
    void SetClientInfo(_word, _word, _word, _word, _word) override {}
    void SetISAddress(const Tessik::Address&) override {}
    void SetISList(_dword, const Tessik::Address*) override {}
    void GetISList(Tessik::Array<Tessik::Address>*) override {}
    void GetAllServers(Tessik::Array<QLClientHelper1::ServerRecord>*) override {}
    // Null rather than an empty array, so a caller has to test the pointer before counting.
    Tessik::Array<QLClientHelper1::ServerRecord*>* GetServersByType(_dword) override { return _null; }
    QLClientHelper1::ServerRecord* FindServer(const QLFC::QLUID*) override { return _null; }
    void SetISListURL(const Tessik::String&) override {}
    void GetISListURL(Tessik::String*) override {}
    void GetISPingList(Tessik::Array<QLClientHelper1::ISPingRecord>*) override {}
    void GetSessionUserID(_dword*) override {}
    _bool IsHidden() override { return _false; }

private:
    Journal& mJournal;
};
