// Tessik::SeederAdmission: which clients a tracker lets log in as its
// seeder, judged by the IPv4 address it observes on the client's link (a
// client's own claim is never trusted), and the address it then hands out
// for the seeder. Nothing is allowed until the owner allows it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class SeederAdmission
{
public:
    SeederAdmission();

    // Allows seeders on the IPv4 address ip (host byte order).
    void Allow(_dword ip);
    // Allows or refuses seeders on any loopback address (127.0.0.0/8).
    void AllowLoopback(_bool allow);
    // 1 when a seeder may log in from a link whose remote address is observed.
    _bool Allows(const Address& observed) const;
    // The seeder's address for peer lists: the observed IPv4 address with
    // the type and port that the login gave.
    static Address HandedOut(const Address& observed, const Address& login);

private:
    Array<_dword> mAllowed;
    _bool mLoopback;
};

}
