// Client reports and user names on client links.
#include "Source/Network/BT/TrackerRole.h"

#include "Source/Network/BT/BTMessageParser.h"
#include "Source/Network/BT/IClientInfoLog.h"
#include "Source/Network/BT/ITrackerLinks.h"
#include "Source/Network/BT/SharingClient.h"

namespace Tessik
{

void TrackerRole::OnClientInfo(_dword connection, const void* data, _dword length)
{
    BTClientInfoMessage message;
    Address remote;
    // A report that does not parse, or whose link has no known address, is dropped before the
    // client is looked up.
    if (!BTMessageParser::ParseFixed(data, length, message) || !RemoteOf(connection, remote))
        return;
    SharingClient* client = ClientOf(connection, L"BTClientInfo");
    if (client == _null)
        return;
    // The client takes the report as parsed; the log gets the copy that Sanitised returns.
    client->TakeReport(message);
    mClientInfoLog->Write(SharingClient::Sanitised(message), remote);
}

void TrackerRole::OnUserName(_dword connection, const void* data, _dword length)
{
    String name;
    // A message that does not parse leaves the client's earlier name in place.
    if (!BTMessageParser::ParseUserName(data, length, name))
        return;
    SharingClient* client = ClientOf(connection, L"BTUserName");
    if (client != _null)
        client->mUserName = name;
}

}
