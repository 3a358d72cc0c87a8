// ClientFramework: the requests of the services that this framework has no
// client for (item exchange). Each is refused with an error line and 0.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

namespace QLClientHelper1
{

namespace
{

const _char* const sExchange = L"EP";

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

}
