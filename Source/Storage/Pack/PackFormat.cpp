/*
 * Converts between the pack's byte layout and values in memory. Integers pass through ReadDword
 * and WriteDword byte by byte, so neither alignment nor the host's byte order matters. The Build
 * functions write into buffers the caller provides, and the checks read raw bytes without knowing
 * how many are there, so the caller must have them loaded.
 */
#include "Source/Storage/Pack/PackFormat.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

namespace
{

const _byte _MAGIC[4] = { 'Q', 'L', 'P', 0 };
const _byte _TRAILER_MAGIC[8] = { 'Q', 'L', 'P', 'D', 'I', 'C', 'T', 0 };

}

const _char* const PackFormat::_DICTIONARY_NAME = L"<<QLP_DICTIONARY>>";

_dword PackFormat::ReadDword(const _byte* bytes)
{
    return (_dword) bytes[0] | ((_dword) bytes[1] << 8) | ((_dword) bytes[2] << 16) | ((_dword) bytes[3] << 24);
}

void PackFormat::WriteDword(_byte* bytes, _dword value)
{
    // The lowest byte goes first: _TAG_LIVE, 0x00445355, is stored as 55 53 44 00.
    bytes[0] = (_byte) value;
    bytes[1] = (_byte) (value >> 8);
    bytes[2] = (_byte) (value >> 16);
    bytes[3] = (_byte) (value >> 24);
}

MD5Code PackFormat::ReadChecksum(const _byte* bytes)
{
    MD5Code checksum;
    checksum.mA = ReadDword(bytes);
    checksum.mB = ReadDword(bytes + 4);
    checksum.mC = ReadDword(bytes + 8);
    checksum.mD = ReadDword(bytes + 12);
    return checksum;
}

_bool PackFormat::IsDictionaryName(const _byte* bytes)
{
    // The zero unit is compared too, so a longer name with this beginning does not match.
    for (_dword i = 0; i <= _DICTIONARY_NAME_LENGTH; i++)
    {
        if ((_char) (bytes[2 * i] | (bytes[2 * i + 1] << 8)) != _DICTIONARY_NAME[i])
            return _false;
    }
    return _true;
}

void PackFormat::BuildHeader(_byte* header)
{
    Memory::MemSet(header, 0, _HEADER_SIZE);
    Memory::MemCpy(header, _MAGIC, sizeof(_MAGIC));
    WriteDword(header + 4, _VERSION);
}

_bool PackFormat::IsHeader(const _byte* header)
{
    // MemCmp yields nonzero for equal bytes here, the reverse of the C library's memcmp.
    return Memory::MemCmp(header, _MAGIC, sizeof(_MAGIC)) && ReadDword(header + 4) == _VERSION;
}

void PackFormat::BuildTrailer(_byte* trailer, _dword dictionaryOffset)
{
    Memory::MemCpy(trailer, _TRAILER_MAGIC, sizeof(_TRAILER_MAGIC));
    WriteDword(trailer + 8, dictionaryOffset);
    WriteDword(trailer + 12, 0);
}

_bool PackFormat::ReadTrailer(const _byte* trailer, _qword packSize, _dword& dictionaryOffset)
{
    if (packSize <= 2 * _TRAILER_SIZE || !Memory::MemCmp(trailer, _TRAILER_MAGIC, sizeof(_TRAILER_MAGIC)))
        return _false;
    // Already written when the range check fails, so it counts only if the result is 1.
    dictionaryOffset = ReadDword(trailer + 8);
    return dictionaryOffset != 0 && dictionaryOffset <= packSize;
}

_dword PackFormat::BuildRecordHead(_byte* head, StringPtr name, _dword length, _dword size,
                                   const MD5Code& checksum)
{
    const _dword nameLength = name.Length();
    _byte* headerbuffer = head + _RECORD_TAG_SIZE;
    _byte* pointer = headerbuffer;
    WriteDword(head, _TAG_LIVE);
    WriteDword(head + 4, length);
    WriteDword(pointer, nameLength);
    pointer += 4;
    // For N = 5 the units start at 12, the zero unit is at 22, S at 24 and the checksum at 28,
    // which makes 44 bytes, the same as DataOffset(5).
    for (_dword i = 0; i <= nameLength; i++, pointer += 2)
    {
        pointer[0] = (_byte) name[i];
        pointer[1] = (_byte) (name[i] >> 8);
    }
    WriteDword(pointer, size);
    pointer += 4;
    WriteDword(pointer, checksum.mA);
    WriteDword(pointer + 4, checksum.mB);
    WriteDword(pointer + 8, checksum.mC);
    WriteDword(pointer + 12, checksum.mD);
    pointer += sizeof(MD5Code);
    // The part after tag and L is 2N + 26 bytes, so 498 units give 1022 and still pass.
    TESSIK_ASSERT( pointer - headerbuffer < 1024 );
    return (_dword) (pointer - head);
}

}
