// Test support: a lobby client framework that records what its user asks of
// it and answers nothing by itself; the test plays the lobby by calling the
// user's callbacks. One instance at a time is handed out by its factory.
#pragma once

#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"
#include "tests/VKShell/Support/IdleUIProcessor.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class RecordingFramework : public QLClientHelper1::IClientFramework, public IdleUIProcessor
{
public:
    RecordingFramework();
    ~RecordingFramework();

    // The factory that hands out the live instance (null when none lives).
    static QLClientHelper1::IClientFramework* Make();

    // What the user asked, in order: "Initialize 3 100", "ConnectIS",
    // "QueryFSList 0", "Validate player", "SetClientInfo 1 9 1 2 0", ...
    std::vector<std::string> mCalls;
    QLClientHelper1::IClientUI* mUI = nullptr;
    QLFC::Utils::ILog* mLog = nullptr;
    std::vector<Tessik::Address> mISList;
    std::wstring mPassword;
    // What it answers.
    _bool mInitializes = _true;
    Tessik::Address mRemote = {};
    std::map<_dword, std::wstring> mErrorNames;
    // Runs at each Update, on the thread that pumps (nothing when empty).
    std::function<void()> mOnUpdate;
    size_t Count(const std::string& call) const;

    // IClientFramework.
    _bool Initialize(QLClientHelper1::IClientUI* ui, int sessionID, int maxConnections) override;
    void SetUI(QLClientHelper1::IClientUI* ui) override { mUI = ui; }
    void SetAsyncCallback(_bool) override {}
    _bool IsStatusSet() override { return _false; }
    QLClientHelper1::IClientUI* GetUI() override { return mUI; }
    void SetTimeOut(_dword) override {}
    _bool Release() override;
    _dword GetFrameworkVersion() override { return 1; }
    void GetErrorMsg(Tessik::String* text, _dword code) override;
    void SetLog(QLFC::Utils::ILog* log) override;
    void GetLocalQLUID(QLFC::QLUID*) override {}
    _dword GetLocalID() override { return 0; }
    void GetUserName(Tessik::String*) override {}
    void GetSessionName(Tessik::String*) override {}
    void GetLastErrorText(Tessik::String*) override {}
    _dword GetSessionID() override { return 3; }
    QLClientHelper1::IUIProcessor* GetUIProcessor() override { return this; }
    void SetJoinValue(int) override {}
    void GetISLocalAddress(Tessik::Address*) override {}
    void GetISRemoteAddress(Tessik::Address* address) override { *address = mRemote; }
    void GetISAnnouncedAddress(Tessik::Address*) override {}
    void Disconnect() override {}
    _bool IsLobbyReady() override { return _false; }
    void Update() override;
    void SetLanguage(_dword) override {}
    _dword GetLanguage() override { return 1; }
    void SetClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) override;
    void SetISAddress(const Tessik::Address&) override {}
    void SetISList(_dword count, const Tessik::Address* addresses) override;
    void GetISList(Tessik::Array<Tessik::Address>*) override {}
    void GetAllServers(Tessik::Array<QLClientHelper1::ServerRecord>*) override {}
    Tessik::Array<QLClientHelper1::ServerRecord*>* GetServersByType(_dword) override { return nullptr; }
    QLClientHelper1::ServerRecord* FindServer(const QLFC::QLUID*) override { return nullptr; }
    void SetISListURL(const Tessik::String&) override {}
    void GetISListURL(Tessik::String*) override {}
    void GetISPingList(Tessik::Array<QLClientHelper1::ISPingRecord>*) override {}
    void GetSessionUserID(_dword*) override {}
    _bool IsHidden() override { return _false; }

    // IUIProcessor.
    _dword ConnectIS() override;
    void CloseConnection() override {}
    _dword Validate(const _char* userName, const _char* password) override;
    _bool SendClientInfo(_word, _word, _word, _word, _word) override { return _true; }
    _dword RegisterUserAccount(_dword, const void*) override { return 1; }
    _dword Reserved5() override { return 0; }
    _dword ClearPendingRooms() override { return 0; }
    _dword ChangePassword(_dword, const _char*, const _char*, const _char*) override { return 1; }
    _dword ModifyMoney(_dword, _byte, _dword, const _char*) override { return 1; }
    _dword QueryISList(_dword kind) override;
    _dword QueryFSList(_dword value) override;
    _dword QueryAvailableVersion(_dword value) override;
    _dword QuerySysInfo(_dword) override { return 1; }
    _bool ReportText(const Tessik::String&) override { return _true; }
};
