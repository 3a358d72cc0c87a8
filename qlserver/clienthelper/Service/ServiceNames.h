// The names of lobby protocol types and server types, and the short form of a
// QLUID, as log lines show them.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

namespace QLClientHelper1
{

// The name of a protocol type ("AP" for 4); "Unknown" for a type without one.
// The text is constant for the life of the process.
const _char* GetProtoTypeName(_dword protoType);

// The name of a server type bit ("IS" for 0x2); "Unknown Server" for any other
// value, combinations of bits included. Constant for the life of the process.
const _char* GetServerTypeName(_dword serverType);

// The form "%d-%d-%d" of a QLUID's second, seventh and sixth fields, as the
// index-server link and the framework name a server, into text; returns text.
const _char* FormatLinkQLUID(const QLFC::QLUID& id, _char (&text)[QLFC::QLUID_TEXT_SIZE]);

}
