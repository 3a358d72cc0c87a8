// Test support: the request operations beyond the index server and the
// account service, for a stand-in framework that the shell never asks for
// them: each returns 0, null or an empty value and records nothing.
#pragma once

#include "qlserver/clienthelper/CP/ChatRecords.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"

#include <new>

// Holds no fields, so no call can influence a later one. It leaves out the operations a test cares
// about, such as ConnectIS, Validate and QueryISList; RecordingFramework derives from it and
// supplies those. Each method is marked override, so a signature changed in IUIProcessor stops the
// build here instead of leaving a method that nobody calls. To record one more request, override
// it in the derived class and keep this answer for the others.
class IdleUIProcessor : public QLClientHelper1::IUIProcessor
{
public:
    // The value is dropped, so RecordingFramework's IsHidden still answers false after
    // SetHidden(1).
    _dword SetHidden(_dword) override { return 0; }
    _dword GetAreaDepth(_dword) override { return 0; }
    // The caller passes the memory for the record and gets the same address back. The record is
    // constructed in place, so that memory must be raw: a live record there would be overwritten
    // without its destructor running. The caller then has a constructed object to destroy. The
    // room number is ignored, so rooms 5 and 6 give equal records.
    QLClientHelper1::RoomRecord* GetRoomRecord(QLClientHelper1::RoomRecord* result, _dword) override
    {
        return new (result) QLClientHelper1::RoomRecord();
    }
    // Null stands for an area that was not found, whatever the number, so callers take their path
    // for an unknown area.
    QLClientHelper1::AreaNode* FindArea(_dword) override { return nullptr; }
    _dword GetParentAreaID(_dword) override { return 0; }
    // The buffer is never read, here or in the other requests that take one, so its pointer and
    // size may be anything.
    _dword ModifyUserInfo(_dword, _dword, const void*) override { return 0; }
    _dword QueryAccountInfo(_dword, _dword) override { return 0; }
    _dword QueryAccountName(_dword, _dword, const _dword*) override { return 0; }
    _dword QueryOnlineUserName(_dword, _dword, const _dword*) override { return 0; }
    _dword Reserved24(_dword, _dword, _dword, _dword, _dword) override { return 0; }
    // The list queries start nothing: no callback follows the 0, and a test that wants a list
    // delivered must call the user's callbacks itself.
    _dword QueryAreaList(_dword, _dword) override { return 0; }
    _dword QueryRoomList(_dword, _dword, _dword) override { return 0; }
    _dword QueryUserList(_dword, _dword, _dword) override { return 0; }
    _dword QueryAllAreaList(_dword) override { return 0; }
    Tessik::Array<QLClientHelper1::AreaNode*>* GetSubAreas(Tessik::Array<QLClientHelper1::AreaNode*>* result,
                                                           _dword) override
    {
        // The array must be constructed even though it has no elements, because the caller will
        // use it and later destroy it as a real object.
        return new (result) Tessik::Array<QLClientHelper1::AreaNode*>();
    }
    // Builds its array in the caller's memory under the same rules as GetRoomRecord. The array
    // holds records by value, where GetSubAreas holds pointers to nodes.
    Tessik::Array<QLClientHelper1::RoomRecord>* GetAreaRooms(Tessik::Array<QLClientHelper1::RoomRecord>* result, _dword,
                                                             _dword) override
    {
        return new (result) Tessik::Array<QLClientHelper1::RoomRecord>();
    }
    _dword SetGameUserInfo(_dword, _dword, const QLClientHelper1::UserSettings*) override { return 0; }
    _dword ReloadUserInfo(_dword, _dword, _dword, _dword, _dword) override { return 0; }
    _dword KickRoomUser(_dword, _dword, _dword) override { return 0; }
    _dword JoinRoom(_dword, _dword, _dword, _dword, const _char*, _dword) override { return 0; }
    _dword JoinRoomByName(_dword, const _char*, const _char*, _dword, _dword) override { return 0; }
    _dword JoinRoomOnServer(_dword, _dword, _dword, _dword) override { return 0; }
    // None of the texts is looked at, so null names pass as well as real ones, and no room becomes
    // visible through FindRoom afterwards.
    _dword CreateRoom(_dword, _dword, const _char*, const _char*, _dword, const _char*, _dword, _dword, _dword) override
    {
        return 0;
    }
    _dword InviteUserToRoom(_dword, _dword, _dword, const void*, _dword) override { return 0; }
    _dword AnswerInvitation(_dword, _dword, _dword, _dword, const void*, _dword) override { return 0; }
    _dword SetRoomInfo(_dword, _dword, const QLClientHelper1::RoomSettings*) override { return 0; }
    _dword QueryRoomInfo(_dword, _dword, _dword) override { return 0; }
    _dword QueryUserInfo(_dword, _dword, _dword, _dword) override { return 0; }
    _dword Chat(_dword, _dword, _dword, const _char*) override { return 0; }
    _dword CancelMatch(_dword, _dword) override { return 0; }
    // Here the caller passes no memory to build in, so the answer is null and not an empty array.
    // Code that walks the map must check for that first.
    Tessik::Array<QLClientHelper1::RoomInfo>* GetRoomMap() override { return nullptr; }
    QLClientHelper1::RoomInfo* FindRoom(_dword) override { return nullptr; }
    _dword QueryUserAccountInfo(_dword, _dword, _dword, _dword, _dword) override { return 0; }
    _dword StartGame(_dword, _dword) override { return 0; }
    _dword QuitRoom(_dword, _dword) override { return 0; }
    _dword LoginBuddyServer(_dword, _dword, _dword) override { return 0; }
    // Stays 0 even after LoginBuddyServer, since no login is remembered.
    _dword GetBuddyServerID() override { return 0; }
    _dword Logout() override { return 0; }
    _dword AddBuddyByName(const _char*) override { return 0; }
    _dword AddBuddy(_dword, _dword, const _char*) override { return 0; }
    // Null again, with nothing for the caller to release.
    const void* GetBuddyList() override { return nullptr; }
    _dword SendBuddyChat(_dword, const _char*) override { return 0; }
    _dword AddToBlackList(_dword, _dword) override { return 0; }
    _dword RemoveFromBlackList(_dword, _dword) override { return 0; }
    _dword SendDataToUserByName(const _char*, _dword, const void*, _dword) override { return 0; }
    _dword SendDataToUser(_dword, _dword, const void*, _dword) override { return 0; }
    _dword RemoveBuddy(_dword, _dword) override { return 0; }
    _dword ConfigBuddyStatus(_dword, _dword, const void*, _dword) override { return 0; }
    _dword InviteBuddyToRoom(_dword, _dword, _dword, _dword, _dword, const _char*, const _char*, const void*,
                             _dword) override
    {
        return 0;
    }
    _dword AnswerBuddyInvitation(_dword, _dword, _dword, _dword, const void*, _dword) override { return 0; }
    _dword QueryNews(_dword, _dword) override { return 0; }
    _dword SendGuildDataRequest(_dword, _dword, _dword, _dword, _dword, _dword, const void*) override { return 0; }
    _dword SendVKDataRequest(_dword, _dword, _dword, _dword, _dword, _dword, const void*) override { return 0; }
    _dword SendGuildData(_dword, _dword, _dword, _dword, _dword, const void*) override { return 0; }
    _dword SendDSPData(_dword, const void*, _dword) override { return 0; }
    _dword SellItem(const void*, _dword) override { return 0; }
    _dword CancelItem(_dword, _dword) override { return 0; }
    _dword QueryPolicy() override { return 0; }
    _dword GiftItem(const void*, _dword, const _char*, const _char*, const _char*) override { return 0; }
    _dword BuyItem(const void*, _dword, _dword, const _char*, const _char*) override { return 0; }
    _dword QueryItem(_dword, _dword, const void*, _dword, _dword) override { return 0; }
    // Returns 0 without delivering a message, so a caller that waits for one gets it only if the
    // test supplies it.
    _dword QueryAllMessages() override { return 0; }
    _dword QueryMessage(_dword) override { return 0; }
    _dword DeleteMessage(_dword, _dword, _dword, _dword) override { return 0; }
    _dword WithdrawItem(_dword, _dword, _dword, const void*) override { return 0; }
    _dword QueryProfanity(_dword) override { return 0; }
    _dword ChangeServerStatus(_dword, _dword) override { return 0; }
    _dword LoginInToMMS(_dword, const void*) override { return 0; }
    _dword SendDispatchRes(_dword, _dword, _dword, _dword, _word, const _dword*, const void*) override { return 0; }
    _dword ReportGameResult(_dword, _dword, _dword, _dword, const void*) override { return 0; }
    _dword ReportGameServerStatus(_dword, _dword, _dword, _dword, _dword, const void*) override { return 0; }
    _dword ReportPreassignedGame(_dword, _dword, _dword, _dword, _dword, _dword) override { return 0; }
    // This and GetGLS answer 0 at once and, like the rest, leave no trace in mCalls.
    _dword GetVKDS() override { return 0; }
    _dword GetGLS(_dword) override { return 0; }
};
