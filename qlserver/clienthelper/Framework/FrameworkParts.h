// QLClientHelper1::FrameworkParts: where the framework's Initialize gets the
// parts it owns from: the processor, the link, the service clients that
// follow the account and session clients (appended in routing order; null for
// none) and the chat, buddy and game clients (null for none), which follow the
// session client in that order.
#pragma once

#include "Common/Array.h"

#include "qlserver/clienthelper/IS/IIPC_Client.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLClientHelper1
{

class BaseClient;
class BuddyClient;
class ChatClient;
class GameClient;

struct FrameworkParts
{
    QLFC::QLIP::IQLIP* (*mCreateProcessor)();
    IIPC_Client* (*mCreateLink)();
    void (*mCreateClients)(Tessik::Array<BaseClient*>& clients);
    ChatClient* (*mCreateChatClient)();
    BuddyClient* (*mCreateBuddyClient)();
    GameClient* (*mCreateGameClient)();
};

}
