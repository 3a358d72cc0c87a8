/*
 * Tells oversized-datagram errors from others and counts the drops, folding those that come within
 * the interval after a printed line into the next line's number.
 */
#include "Source/Network/Sockets/OversizedDatagramReport.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/Sockets/AddressText.h"

#include <winsock2.h>

namespace Tessik
{

OversizedDatagramReport::OversizedDatagramReport() : mDropped(0), mUnreported(0), mLastReport(0), mReported(_false)
{
}

_bool OversizedDatagramReport::IsOversized(_dword error)
{
    // The port reports the system's status as ERROR_MORE_DATA; Winsock's own
    // reading of it is WSAEMSGSIZE.
    return error == ERROR_MORE_DATA || error == WSAEMSGSIZE;
}

void OversizedDatagramReport::Count(const Address& sender, _dword now)
{
    mDropped++;
    mUnreported++;
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms.
    // mReported lets the first drop print whatever now is.
    if (mReported && now - mLastReport < _INTERVAL_MS)
        return;
    _char text[AddressText::_WITH_SCHEME_SIZE];
    Trace::PrintError(L"[NK] Oversized datagram dropped from %s (%u since the last report)\r\n",
                      (const _char*) AddressText::FormatWithScheme(text, AddressText::_WITH_SCHEME_SIZE, sender), mUnreported);
    mUnreported = 0;
    mLastReport = now;
    mReported = _true;
}

}
