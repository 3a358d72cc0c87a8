// Client reports and user names on client links.
#include "Source/Network/BT/TrackerRole/TrackerRole.h"

#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"
#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"
#include "Source/Network/BT/TrackerRole/SharingClient.h"

namespace Tessik
{

// Parsing and the address lookup both come before the client record is touched, so a message that
// fails either step changes nothing and is not logged.
void TrackerRole::OnClientInfo(_dword connection, const void* data, _dword length)
{
    BTClientInfoMessage message;
    Address remote;
    if (!BTMessageParser::ParseFixed(data, length, message) || !RemoteOf(connection, remote))
        return;
    SharingClient* client = ClientOf(connection, L"BTClientInfo");
    if (client == _null)
        return;
    client->TakeReport(message);
    // The log gets only what Sanitised returns, while TakeReport is handed the message itself;
    // keep that split when adding fields.
    mClientInfoLog->Write(SharingClient::Sanitised(message), remote);
}

void TrackerRole::OnUserName(_dword connection, const void* data, _dword length)
{
    // The name is parsed into a local first, so a message that fails to parse leaves the client's
    // earlier mUserName as it was.
    String name;
    if (!BTMessageParser::ParseUserName(data, length, name))
        return;
    SharingClient* client = ClientOf(connection, L"BTUserName");
    if (client != _null)
        client->mUserName = name;
}

}
