// The length table of the match service's incoming messages.
#include "qlserver/clienthelper/MP/GameLengths.h"

#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// Tells the receive check how long each incoming message must be and under which names to log it.
// The lengths are constants except for op 9, whose length is found by walking its entries.
enum : _dword
{
    _DISPATCH_FIXED = 26,
    _DISPATCH_COUNT = 16,
    _DISPATCH_EXTRA = 22,
    _USER_FIXED = 12,
};

// Op 9: the extra data, then the user entries, each of which must lie
// within the message; walked in 64 bits.
_qword DispatchLength(const _byte* data, _dword length)
{
    // Returns more than the message holds, before any field beyond its end is read.
    if (length < _DISPATCH_FIXED)
        return _DISPATCH_FIXED;
    const _qword extra = ReadAt<_dword>(data, _DISPATCH_EXTRA);
    // The subtraction cannot wrap, since length is at least 26 here.
    if (extra > length - _DISPATCH_FIXED)
        return MessageLength::_INVALID_LENGTH;
    _qword position = _DISPATCH_FIXED + extra;
    const _word count = ReadAt<_word>(data, _DISPATCH_COUNT);
    for (_dword i = 0; i < count; i++)
    {
        if (position + _USER_FIXED > length)
            return MessageLength::_INVALID_LENGTH;
        // The test above keeps position below length, so the cast loses nothing. A last entry that
        // claims too much data makes the returned length exceed the message.
        position += _USER_FIXED + (_qword) ReadAt<_dword>(data, (_dword) position + 8);
    }
    return position;
}

}

MessageLength GameMessageLength(const _byte* data, _dword length)
{
    switch (data[0])
    {
    case 2: return { L"HandleLoginRes", L"MP_GameServerLogin_Res", 12 };
    case 8: return { L"HandleMatchRes", L"MP_Match_Res", 20 };
    case 9: return { L"HandleDispatchGame", L"MP_DispatchGame_Req", DispatchLength(data, length) };
    case 15: return { L"HandleStartGameNotice", L"MP_StartGameNotice_Req", 40 };
    case 18: return { L"HandleReportGameResult", L"MP_ReportGameResult_Res", 20 };
    case 20: return { L"HandleStartMatch", L"MP_StartMatch_Req", 12 };
    case 22: return { L"HandleUpdateGS2ISPingValue", L"MP_UpdateGS2ISPingValue_Req", 8 };
    case 24: return { L"HandleCancelMatchResult", L"MP_CancelMatch_Res", 16 };
    case 26: return { L"HandlePreassignGame", L"MP_PreassignGame_Req", 12 };
    case 28: return { L"HandleUpdateMatchStatus", L"MP_UpdateMatchStatus_Req", 16 };
    }
    // An op without an entry gets null names and length 0.
    return { _null, _null, 0 };
}

}
