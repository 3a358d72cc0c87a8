/*
 * Compares QLUIDs as raw bytes and formats them as text in a buffer the caller owns.
 */
#include "Protocol/QLUID.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace QLFC
{

namespace
{

const QLUID sEmptyQLUID = {};

}

_bool IsQLUIDEmpty(const QLUID& id)
{
    return IsSameQLUID(id, sEmptyQLUID);
}

_bool IsSameQLUID(const QLUID& a, const QLUID& b)
{
    // The result is passed on unchanged, so MemCmp must give 1 for equal bytes, unlike C's memcmp.
    // Packing leaves no padding to compare.
    return Tessik::Memory::MemCmp(&a, &b, sizeof(QLUID));
}

const _char* FormatQLUID(const QLUID& id, _char (&text)[QLUID_TEXT_SIZE])
{
    // The longest text has 48 digits and 6 dashes, 55 characters with its terminator.
    Tessik::StringFormatter::FormatBuffer(text, QLUID_TEXT_SIZE, L"%u-%u-%u-%u-%u-%u-%u", (_dword) id.m_Field1,
                                          id.m_Field2, (_dword) id.m_Field3, (_dword) id.m_Field4,
                                          (_dword) id.m_Field5, id.m_Field6, id.m_Field7);
    return text;
}

const _char* FormatQLUIDShort(const QLUID& id, _char (&text)[QLUID_TEXT_SIZE])
{
    Tessik::StringFormatter::FormatBuffer(text, QLUID_TEXT_SIZE, L"%u-%u-%u-%u", (_dword) id.m_Field1, id.m_Field2,
                                          (_dword) id.m_Field3, (_dword) id.m_Field4);
    return text;
}

}
