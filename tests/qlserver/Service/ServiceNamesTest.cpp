// The names of protocol types and server types in log lines.
#include "qlserver/clienthelper/Service/ServiceNames.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One row of a test table: the value passed in and the exact text expected back.
struct NameCase
{
    _dword value;
    const wchar_t* name;
};

// N is deduced from the array argument, so a table can grow without a count being kept beside it.
template <size_t N>
void ExpectNames(const NameCase (&cases)[N], const _char* (*nameOf)(_dword))
{
    // The std::wstring makes this a comparison of text, not of pointers. EXPECT lets the remaining
    // rows run after a mismatch, and the hex value tells which row failed.
    for (const NameCase& c : cases)
        EXPECT_EQ(std::wstring(c.name), nameOf(c.value)) << std::hex << c.value;
}

}

TEST(ServiceNamesTest, ProtocolTypesHaveTheirNamesAndEveryOtherTypeIsUnknown)
{
    // Besides 0 and the values past 15, the unnamed rows cover the gaps 12 and 14, which lie
    // between named types.
    const NameCase cases[] = {
        { 1, L"QLIP" }, { 2, L"MLP" },      { 3, L"IP" },       { 4, L"AP" },       { 5, L"SP" },
        { 6, L"CP" },   { 7, L"BP" },       { 8, L"ADP" },      { 9, L"GP" },       { 10, L"MP" },
        { 11, L"NP" },  { 13, L"DP" },      { 15, L"EP" },      { 0, L"Unknown" },  { 12, L"Unknown" },
        { 14, L"Unknown" }, { 16, L"Unknown" }, { 17, L"Unknown" }, { 0xFFFFFFFF, L"Unknown" },
    };
    ExpectNames(cases, QLClientHelper1::GetProtoTypeName);
}

TEST(ServiceNamesTest, ServerTypeBitsHaveTheirNamesAndEveryOtherValueIsAnUnknownServer)
{
    // 0x6 joins the named bits 0x2 and 0x4 and must still be unknown: the whole value is matched,
    // not its single bits.
    const NameCase cases[] = {
        { 0x1, L"MLS" },      { 0x2, L"IS" },       { 0x4, L"AS" },      { 0x8, L"MSS" },     { 0x10, L"SS" },
        { 0x20, L"MCS" },     { 0x40, L"CS" },      { 0x80, L"BS" },     { 0x100, L"ADMIN" }, { 0x400, L"FS" },
        { 0x800, L"MFS" },    { 0x1000, L"MGS" },   { 0x2000, L"GS" },   { 0x4000, L"MS" },   { 0x8000, L"MMS" },
        { 0x10000, L"VKS" },  { 0x20000, L"NS" },   { 0x40000, L"TS" },  { 0x80000, L"GRS" }, { 0x100000, L"MBS" },
        { 0x800000, L"ES" },  { 0x1000000, L"GLS" },
        { 0x2000000, L"Unknown Server" }, // the DSP client's bit has no name
        { 0, L"Unknown Server" },         { 0x200, L"Unknown Server" },  { 0x200000, L"Unknown Server" },
        { 0x400000, L"Unknown Server" },  { 0x6, L"Unknown Server" },    { 0x80000000, L"Unknown Server" },
    };
    ExpectNames(cases, QLClientHelper1::GetServerTypeName);
}
