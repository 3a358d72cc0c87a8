// ClientFramework: the requests of the services that this framework has no
// client for (buddies, matches, item exchange, guild, game data,
// directory). Each is refused with an error line and
// 0, or null for the buddy list.
#include "ClientFramework.h"

namespace QLClientHelper1
{

namespace
{

const _char* const sBuddy = L"BP";
const _char* const sMatch = L"MP";
const _char* const sExchange = L"EP";
const _char* const sGameData = L"DP";
const _char* const sGuild = L"Guild";
const _char* const sDirectory = L"Directory";

enum : _dword
{
    _SERVICE_GAME_DATA = 13,
    _SERVICE_GUILD = 0x1000000,
};

}

_dword ClientFramework::CancelMatch(_dword, _dword)
{
    return Unserved(L"CancelMatch", sMatch);
}

_dword ClientFramework::LoginBuddyServer(_dword, _dword, _dword)
{
    return Unserved(L"LoginBuddyServer", sBuddy);
}

_dword ClientFramework::GetBuddyServerID()
{
    return Unserved(L"GetBuddyServerID", sBuddy);
}

_dword ClientFramework::Logout()
{
    return Unserved(L"Logout", sBuddy);
}

_dword ClientFramework::AddBuddyByName(const _char*)
{
    return Unserved(L"AddBuddyByName", sBuddy);
}

_dword ClientFramework::AddBuddy(_dword, _dword, const _char*)
{
    return Unserved(L"AddBuddy", sBuddy);
}

const void* ClientFramework::GetBuddyList()
{
    Unserved(L"GetBuddyList", sBuddy);
    return _null;
}

_dword ClientFramework::SendBuddyChat(_dword, const _char*)
{
    return Unserved(L"SendBuddyChat", sBuddy);
}

_dword ClientFramework::AddToBlackList(_dword, _dword)
{
    return Unserved(L"AddToBlackList", sBuddy);
}

_dword ClientFramework::RemoveFromBlackList(_dword, _dword)
{
    return Unserved(L"RemoveFromBlackList", sBuddy);
}

_dword ClientFramework::SendDataToUserByName(const _char*, _dword, const void*, _dword)
{
    return Unserved(L"SendDataToUserByName", sBuddy);
}

_dword ClientFramework::SendDataToUser(_dword, _dword, const void*, _dword)
{
    return Unserved(L"SendDataToUser", sBuddy);
}

_dword ClientFramework::RemoveBuddy(_dword, _dword)
{
    return Unserved(L"RemoveBuddy", sBuddy);
}

_dword ClientFramework::ConfigBuddyStatus(_dword, _dword, const void*, _dword)
{
    return Unserved(L"ConfigBuddyStatus", sBuddy);
}

_dword ClientFramework::InviteBuddyToRoom(_dword, _dword, _dword, _dword, _dword, const _char*, const _char*,
                                          const void*, _dword)
{
    return Unserved(L"InviteBuddyToRoom", sBuddy);
}

_dword ClientFramework::AnswerBuddyInvitation(_dword, _dword, _dword, _dword, const void*, _dword)
{
    return Unserved(L"AnswerBuddyInvitation", sBuddy);
}

// A request for another service than the guild's (or the game data's) is
// not one of these and is dropped without a word.
_dword ClientFramework::SendGuildDataRequest(_dword service, _dword, _dword, _dword, _dword, _dword, const void*)
{
    if (service != _SERVICE_GUILD)
    {
        Ready(L"SendGuildDataRequest");
        return 0;
    }
    return Unserved(L"SendGuildDataRequest", sGuild);
}

_dword ClientFramework::SendVKDataRequest(_dword service, _dword, _dword, _dword, _dword, _dword, const void*)
{
    if (service != _SERVICE_GAME_DATA)
    {
        Ready(L"SendVKDataRequest");
        return 0;
    }
    return Unserved(L"SendVKDataRequest", sGameData);
}

_dword ClientFramework::SendGuildData(_dword, _dword, _dword, _dword, _dword, const void*)
{
    return Unserved(L"SendGuildData", sGuild);
}

_dword ClientFramework::SendDSPData(_dword, const void*, _dword)
{
    return Unserved(L"SendDSPData", sDirectory);
}

_dword ClientFramework::SellItem(const void*, _dword)
{
    return Unserved(L"SellItem", sExchange);
}

_dword ClientFramework::CancelItem(_dword, _dword)
{
    return Unserved(L"CancelItem", sExchange);
}

_dword ClientFramework::QueryPolicy()
{
    return Unserved(L"QueryPolicy", sExchange);
}

_dword ClientFramework::GiftItem(const void*, _dword, const _char*, const _char*, const _char*)
{
    return Unserved(L"GiftItem", sExchange);
}

_dword ClientFramework::BuyItem(const void*, _dword, _dword, const _char*, const _char*)
{
    return Unserved(L"BuyItem", sExchange);
}

_dword ClientFramework::QueryItem(_dword, _dword, const void*, _dword, _dword)
{
    return Unserved(L"QueryItem", sExchange);
}

_dword ClientFramework::QueryAllMessages()
{
    return Unserved(L"QueryAllMessages", sBuddy);
}

_dword ClientFramework::QueryMessage(_dword)
{
    return Unserved(L"QueryMessage", sBuddy);
}

_dword ClientFramework::DeleteMessage(_dword, _dword, _dword, _dword)
{
    return Unserved(L"DeleteMessage", sBuddy);
}

_dword ClientFramework::WithdrawItem(_dword, _dword, _dword, const void*)
{
    return Unserved(L"WithdrawItem", sExchange);
}

_dword ClientFramework::ChangeServerStatus(_dword, _dword)
{
    return Unserved(L"ChangeServerStatus", sMatch);
}

_dword ClientFramework::LoginInToMMS(_dword, const void*)
{
    return Unserved(L"LoginInToMMS", sMatch);
}

_dword ClientFramework::SendDispatchRes(_dword, _dword, _dword, _dword, _word, const _dword*, const void*)
{
    return Unserved(L"SendDispatchRes", sMatch);
}

_dword ClientFramework::ReportGameResult(_dword, _dword, _dword, _dword, const void*)
{
    return Unserved(L"ReportGameResult", sMatch);
}

_dword ClientFramework::ReportPreassignedGame(_dword, _dword, _dword, _dword, _dword, _dword)
{
    return Unserved(L"ReportPreassignedGame", sMatch);
}

_dword ClientFramework::GetVKDS()
{
    return Unserved(L"GetVKDS", sDirectory);
}

_dword ClientFramework::GetGLS(_dword)
{
    return Unserved(L"GetGLS", sDirectory);
}

}
