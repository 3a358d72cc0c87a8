// Tickcount mode: lock-step delivery by a shared clock. Sessions of this build
// never run in it, so the mode reads 0, the clock reads 0 and the tick
// headers, timed values and received ticks stay unset; the slots keep their
// place for callers by slot.
#include "Network/NetworkSession.h"

namespace Tessik
{

void NetworkSession::SetTickcountMode(_dword)
{
}

_dword NetworkSession::GetTickcountMode()
{
    return 0;
}

void NetworkSession::SetTickcount(_dword)
{
}

_dword NetworkSession::GetTickcount()
{
    return 0;
}

_dword NetworkSession::GetReceivedTickcount(_dword)
{
    return 0;
}

void NetworkSession::SetTickValue(_dword, _dword)
{
}

_dword NetworkSession::GetReceivedTickValue(_dword)
{
    return 0;
}

void NetworkSession::SetTimedValue(_dword, _dword, _dword)
{
}

_dword NetworkSession::GetTimedValue(_dword)
{
    return 0;
}

_bool NetworkSession::SetTickHeader(_dword, _dword, _dword, _dword)
{
    return _false;
}

void NetworkSession::SetGroupTickHeader(_dword, _dword, _dword, _dword, _dword)
{
}

void NetworkSession::SetBroadcastTickHeader(_dword, _dword, _dword, _dword, _dword)
{
}

}
