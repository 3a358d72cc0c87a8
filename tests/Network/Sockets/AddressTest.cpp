// Tessik::Address from text, host names, numbers and this host's interfaces,
// and its printed form.
#include "tests/Network/Support/NetworkTestSupport.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

using Tessik::Address;
using Tessik::AddressParser;
using Tessik::AddressText;

namespace
{

// Name lookups need Winsock started.
class AddressTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no lookup is tried without
    // Winsock.
    void SetUp() override { ASSERT_TRUE(Tessik::SocketSystem::Startup()); }
    void TearDown() override { Tessik::SocketSystem::Cleanup(); }
};

// Fills the members in the order ip, type, port, without going through AddressParser, so the
// expected values do not depend on the code under test. AddressParser::Make takes the type first.
Address Make(_dword ip, _word type, _word port)
{
    const Address address = { ip, type, port };
    return address;
}

// A host name the resolver refuses without asking a name server: one label
// longer than any name may have.
std::wstring OverlongName()
{
    return std::wstring(300, L'x') + L".example";
}

// This machine's own name and the first IPv4 address its name lookup gives,
// found out with plain Winsock; 0 when the machine has no entry for its name.
_dword OwnNameIPv4(std::string& name)
{
    char host[256] = {};
    if (::gethostname(host, sizeof(host)) != 0)
        return 0;
    // Handed out before the lookup, so the caller can print the name even when the result is 0. It
    // stays empty only when gethostname fails.
    name = host;
    addrinfo hints = {};
    // Restricts the list to IPv4, which is what makes the cast of ai_addr to sockaddr_in below
    // correct.
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr)
        return 0;
    const _dword ip = ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(result);
    return ip;
}

struct ParseCase
{
    const wchar_t* mText;
    // The type handed to Parse, which counts only when the text has no scheme. The rows with a
    // prefix mostly pair it with the other type, so a result that ignored the prefix would show.
    _word mDefaultType;
    Address mExpected;
};

}

TEST_F(AddressTest, ParseTakesPrefixHostAndPort)
{
    const ParseCase cases[] = {
        { L"udp://1.2.3.4:80", Address::_TYPE_TCP, Make(0x01020304, Address::_TYPE_UDP, 80) },
        { L"UDP://1.2.3.4:80", Address::_TYPE_TCP, Make(0x01020304, Address::_TYPE_UDP, 80) },
        { L"Tcp://10.20.30.40:8080", Address::_TYPE_UDP, Make(0x0A141E28, Address::_TYPE_TCP, 8080) },
        { L"1.2.3.4:80", Address::_TYPE_UDP, Make(0x01020304, Address::_TYPE_UDP, 80) },
        { L"1.2.3.4:65535", Address::_TYPE_TCP, Make(0x01020304, Address::_TYPE_TCP, 65535) },
        { L"1.2.3.4:", Address::_TYPE_TCP, Make(0x01020304, Address::_TYPE_TCP, 0) },
        { L"1.2.3.4: 81x", Address::_TYPE_TCP, Make(0x01020304, Address::_TYPE_TCP, 81) },
        // No colon: nothing is looked up, not even a dotted address.
        { L"1.2.3.4", Address::_TYPE_TCP, Make(0, Address::_TYPE_TCP, 0) },
        { L"udp://1.2.3.4", Address::_TYPE_TCP, Make(0, Address::_TYPE_UDP, 0) },
    };
    for (const ParseCase& each : cases)
        EXPECT_EQ(each.mExpected, AddressParser::Parse(each.mDefaultType, each.mText)) << each.mText;
    // A host that cannot be resolved costs only the IP: the port after the colon is still taken.
    const std::wstring unknown = OverlongName() + L":80";
    EXPECT_EQ(Make(0, Address::_TYPE_TCP, 80), AddressParser::Parse(Address::_TYPE_TCP, unknown.c_str()));
}

TEST_F(AddressTest, APortOutsideItsRangeIsRefusedWithALogLine)
{
    // 65536 is the first value past the range, 99999999999 does not fit 32 bits either, and -5
    // lies below it. The host part is valid in all four, yet the result has IP 0 as well as port
    // 0.
    const wchar_t* texts[] = { L"1.2.3.4:70000", L"1.2.3.4:65536", L"1.2.3.4:99999999999", L"1.2.3.4:-5" };
    for (const wchar_t* text : texts)
    {
        // A fresh capture for each text, so a line logged for an earlier one cannot satisfy the
        // check.
        DebugOutputCapture capture;
        EXPECT_EQ(Make(0, Address::_TYPE_TCP, 0), AddressParser::Parse(Address::_TYPE_TCP, text)) << text;
        EXPECT_TRUE(capture.Contains(std::wstring(L"[NK] Port Out Of Range ") + text + L"\r\n")) << text;
    }
}

// "localhost" and this machine's own name both give its first IPv4 address
// from its own name lookup. A machine without an entry for its name gets 0
// for both, the engine's answer for that case.
TEST_F(AddressTest, ResolveTakesDottedLocalhostAndNames)
{
    std::string name;
    const _dword own = OwnNameIPv4(name);
    // Only a note, not a skip: the checks below compare with own, whether it is 0 or a real
    // address.
    if (own == 0)
        std::cout << "this machine's name \"" << name << "\" has no address entry: checking the answer 0\n";
    const Address first = AddressParser::GetLocal(Address::_TYPE_UDP, 7, 0);
    EXPECT_EQ(Make(own, Address::_TYPE_UDP, 7), first);
    // The word is matched without regard to case and also behind a scheme, and it gives the
    // address of GetLocal, not 127.0.0.1.
    for (const wchar_t* each : { L"localhost", L"LocalHost", L"udp://LOCALHOST" })
        EXPECT_EQ(first, AddressParser::Resolve(Address::_TYPE_UDP, each, 7)) << each;
    // A dotted loopback address is taken literally, and its tcp prefix wins over the UDP default.
    EXPECT_EQ(Make(0x7F000001, Address::_TYPE_TCP, 9), AddressParser::Resolve(Address::_TYPE_UDP, L"tcp://127.0.0.1", 9));
    const std::wstring wide(name.begin(), name.end());
    if (!name.empty())
    {
        EXPECT_EQ(Make(own, Address::_TYPE_TCP, 80), AddressParser::Resolve(Address::_TYPE_TCP, wide.c_str(), 80));
    }
}

// A name that does not resolve keeps type and port and leaves the resolver's
// error behind.
TEST_F(AddressTest, ANameThatDoesNotResolveKeepsTypeAndPort)
{
    ::WSASetLastError(0);
    const std::wstring unknown = OverlongName();
    EXPECT_EQ(Make(0, Address::_TYPE_TCP, 80), AddressParser::Resolve(Address::_TYPE_TCP, unknown.c_str(), 80));
    // The error was set to 0 before the lookup, so a nonzero value here was left by Resolve.
    EXPECT_NE(0, ::WSAGetLastError());
}

TEST_F(AddressTest, LocalAddressesCountOnlyIPv4Entries)
{
    EXPECT_EQ(AddressParser::GetLocalIPv4(0), AddressParser::GetLocal(Address::_TYPE_TCP, 1, 0).mIP);
    // An index past the last entry gives 0; 1000 is meant to exceed what a host has.
    EXPECT_EQ(0u, AddressParser::GetLocalIPv4(1000));
}

TEST_F(AddressTest, ATypeOtherThanTcpOrUdpIsReportedAndKept)
{
    DebugOutputCapture capture;
    // The parser's Make takes type, ip, port, so 3 is the bad type here. The assertion only
    // reports: the address is still built with that type.
    EXPECT_EQ(Make(5, 3, 6), AddressParser::Make(3, 5, 6));
    // The text quotes the asserted expression, so rewording that condition changes what is
    // expected here.
    EXPECT_TRUE(capture.ContainsPart(L"Assert Failed : type == Address::_TYPE_TCP || type == Address::_TYPE_UDP"));
}

TEST_F(AddressTest, PrintedFormNamesSchemeBytesAndPort)
{
    _char buffer[AddressText::_WITH_SCHEME_SIZE];
    EXPECT_STREQ(L"tcp://1.2.3.4:80", AddressText::FormatWithScheme(buffer, AddressText::_WITH_SCHEME_SIZE,
                                                                    Make(0x01020304, Address::_TYPE_TCP, 80)));
    EXPECT_STREQ(L"udp://255.255.255.255:65535",
                 AddressText::FormatWithScheme(buffer, AddressText::_WITH_SCHEME_SIZE,
                                               Make(0xFFFFFFFF, Address::_TYPE_UDP, 65535)));
    EXPECT_STREQ(L"udp://255.255.255.255:65535", AddressText::WithScheme(Make(0xFFFFFFFF, Address::_TYPE_UDP, 65535)).Text());
    // Without a scheme the type has no influence, so even type 0 prints. 0x0A00FF01 splits into
    // 0A, 00, FF, 01, which is 10.0.255.1.
    const struct { Address mAddress; const wchar_t* mText; } cases[] = {
        { Make(0, 0, 0), L"0.0.0.0:0" },
        { Make(0x7F000001, Address::_TYPE_TCP, 5), L"127.0.0.1:5" },
        { Make(0x0A00FF01, Address::_TYPE_UDP, 8080), L"10.0.255.1:8080" },
        { Make(0xFFFFFFFF, Address::_TYPE_UDP, 65535), L"255.255.255.255:65535" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.mText, AddressText(c.mAddress).Get());
    DebugOutputCapture capture;
    AddressText::TraceLine(L"[NK] Using Socket %s\r\n", Make(0x7F000001, Address::_TYPE_UDP, 5));
    EXPECT_TRUE(capture.Contains(L"[NK] Using Socket udp://127.0.0.1:5\r\n"));
}

TEST(AddressLayout, EightPlainBytesInWireOrder)
{
    const Address address = Make(0x01020304, Address::_TYPE_UDP, 0x5060);
    // Each number lies low byte first: the IP 0x01020304 as 04 03 02 01, the type 2 as 02 00, the
    // port 0x5060 as 60 50. Reordered members or padding between them would break the comparison.
    const _byte expected[8] = { 0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 0x60, 0x50 };
    EXPECT_EQ(0, memcmp(expected, &address, sizeof(expected)));
    EXPECT_EQ(Address(), Make(0, 0, 0));
    EXPECT_NE(Make(1, 1, 1), Make(1, 1, 2));
}
