// Logins on client links: the protocol id, the single seeder and its
// admission, the login answer; and forgetting the seeder when it leaves.
#include "Source/Network/BT/TrackerRole/TrackerRole.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"
#include "Source/Network/BT/TrackerRole/SharingClient.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

void TrackerRole::OnLogin(_dword connection, const void* data, _dword length)
{
    BTLoginMessage login;
    Address remote;
    // Without the remote address neither the admission check nor the answer could be made, so the
    // login is dropped and the link stays open.
    if (!BTMessageParser::ParseFixed(data, length, login) || !RemoteOf(connection, remote))
        return;
    // The refused link is already being closed and its deletion event destroys the record, so
    // nothing more may be done with it here.
    if (!AdmitLogin(connection, login, remote))
        return;
    SharingClient* client = ClientOf(connection, L"BTLogin");
    if (client != _null)
    {
        const _bool seeder = login.mMode == SharingClient::_MODE_SEEDER;
        client->TakeLogin(login, seeder);
        // Reached only after AdmitLogin found the seeder place free, so no other seeder is
        // overwritten.
        if (seeder)
            BecomeSeeder(connection, login, remote);
    }
    // The answer goes out before the owner's callback, so anything the owner sends from there
    // comes after it.
    SendServerInfo(connection, remote);
    mLinks.OnClientLogin(connection);
}

_bool TrackerRole::AdmitLogin(_dword connection, const BTLoginMessage& login, const Address& remote)
{
    _bool admitted = login.mProtocolID == mLinks.GetProtocolId();
    if (admitted && login.mMode == SharingClient::_MODE_SEEDER)
    {
        // While the place is taken, any seeder login is refused, even a second one from the
        // seeder's own link. The error line below is written only when the place was free and the
        // address was the reason.
        admitted = mSeederConnection == 0 && mAdmission.Allows(remote);
        if (mSeederConnection == 0 && !admitted)
            Trace::PrintError(L"[BT] Seeder login refused from %s\r\n", AddressText(remote).Get());
    }
    if (!admitted)
        mLinks.CloseLink(connection, _true);
    return admitted;
}

void TrackerRole::BecomeSeeder(_dword connection, const BTLoginMessage& login, const Address& remote)
{
    mSeederConnection = connection;
    mSeederAddress = SeederAdmission::HandedOut(remote, login.mAddress);
    mSeeders.Add(mSeederAddress, login.mSessionID);
}

void TrackerRole::SendServerInfo(_dword connection, const Address& remote)
{
    // Tells the client the number of links now up, its connection number and its own address as
    // observed here.
    Send(connection, BTMessageBuilder::BuildServerInfo(mBuffer, sizeof(mBuffer), mLinks.GetClientLinkNumber(),
                                                       connection, remote));
}

void TrackerRole::ForgetSeeder(_dword connection)
{
    if (connection != mSeederConnection)
        return;
    // The removal must precede the reset below, which wipes the address it searches for.
    mSeeders.Remove(mSeederAddress);
    mSeederConnection = 0;
    mSeederAddress = Address();
}

}
