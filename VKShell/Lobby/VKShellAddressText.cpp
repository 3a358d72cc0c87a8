/*
 * Turns a network address into a String by way of a small local buffer.
 */
#include "VKShell/Lobby/VKShellAddressText.h"

#include "Source/Network/Sockets/AddressParser.h"

namespace VKShellAddressText
{

Tessik::String Format(const Tessik::Address& address)
{
    // At most 6 characters of scheme, 15 of IP, a colon and 5 of port: 28 with the terminator.
    _char text[32];
    return Tessik::String(Tessik::AddressParser::Format(text, 32, address));
}

}
