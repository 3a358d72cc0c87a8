/*
 * Turns numeric types into short names by searching fixed tables, and writes a QLUID as three
 * numbers. The names are string literals that callers must not free, and a value without a row
 * gets the fallback text passed by the lookup. The QLUID form goes into the caller's own buffer.
 */
#include "qlserver/clienthelper/Service/ServiceNames.h"

#include "Source/Common/Text/StringFormatter.h"

namespace QLClientHelper1
{

namespace
{

struct NamedValue
{
    _dword m_Value;
    const _char* m_Name;
};

// Searched by value, not indexed, so gaps are allowed: 12 and 14 have no row and give "Unknown".
const NamedValue sProtoTypeNames[] = {
    { 1, L"QLIP" }, { 2, L"MLP" }, { 3, L"IP" }, { 4, L"AP" }, { 5, L"SP" },  { 6, L"CP" },  { 7, L"BP" },
    { 8, L"ADP" },  { 9, L"GP" },  { 10, L"MP" }, { 11, L"NP" }, { 13, L"DP" }, { 15, L"EP" },
};

const NamedValue sServerTypeNames[] = {
    { 0x1, L"MLS" },       { 0x2, L"IS" },        { 0x4, L"AS" },      { 0x8, L"MSS" },       { 0x10, L"SS" },
    { 0x20, L"MCS" },      { 0x40, L"CS" },       { 0x80, L"BS" },     { 0x100, L"ADMIN" },   { 0x400, L"FS" },
    { 0x800, L"MFS" },     { 0x1000, L"MGS" },    { 0x2000, L"GS" },   { 0x4000, L"MS" },     { 0x8000, L"MMS" },
    { 0x10000, L"VKS" },   { 0x20000, L"NS" },    { 0x40000, L"TS" },  { 0x80000, L"GRS" },   { 0x100000, L"MBS" },
    { 0x800000, L"ES" },   { 0x1000000, L"GLS" },
};

// N is deduced from the table, so a new row needs no count changed.
template <_dword N>
const _char* NameOf(const NamedValue (&names)[N], _dword value, const _char* unknown)
{
    for (const NamedValue& named : names)
    {
        if (named.m_Value == value)
            return named.m_Name;
    }
    return unknown;
}

}

const _char* GetProtoTypeName(_dword protoType)
{
    return NameOf(sProtoTypeNames, protoType, L"Unknown");
}

const _char* GetServerTypeName(_dword serverType)
{
    // The whole value is compared, not single bits: 0x6, which is 0x2 and 0x4 together, matches no
    // row.
    return NameOf(sServerTypeNames, serverType, L"Unknown Server");
}

const _char* FormatLinkQLUID(const QLFC::QLUID& id, _char (&text)[QLFC::QLUID_TEXT_SIZE])
{
    // The seventh field comes before the sixth: with second field 10, sixth 3 and seventh 7 the
    // text is "10-7-3".
    Tessik::StringFormatter::FormatBuffer(text, QLFC::QLUID_TEXT_SIZE, L"%d-%d-%d", id.m_Field2, id.m_Field7,
                                          id.m_Field6);
    return text;
}

}
