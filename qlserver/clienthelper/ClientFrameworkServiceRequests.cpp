// ClientFramework: the requests of the services that this framework has no
// client for (item exchange, guild, game data, directory). Each is refused
// with an error line and 0.
#include "ClientFramework.h"

namespace QLClientHelper1
{

namespace
{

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

_dword ClientFramework::WithdrawItem(_dword, _dword, _dword, const void*)
{
    return Unserved(L"WithdrawItem", sExchange);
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
