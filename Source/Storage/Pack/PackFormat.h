// Tessik::PackFormat: the bytes of a pack archive (".qlp") on disk. All
// integers are little-endian 32-bit, texts UTF-16; offsets count from the
// pack's first byte.
//
//   header      16 bytes: "QLP\0", version 5, 8 reserved bytes (zero)
//   records     back to back from offset 16, each 8 + L bytes:
//               tag ("USD\0" live, anything else free), L, and for a live
//               record N, the name (N units and a zero unit), S, the 16-byte
//               checksum, S data bytes and unused slack up to L
//   dictionary  the last record, named "<<QLP_DICTIONARY>>", after a close
//   trailer     16 bytes: "QLPDICT\0", the dictionary record's offset, zero
//
// Dictionary data (a compressed container or raw) is a run of items: per live
// resource {F, record offset, L, data offset, S, checksum, F-byte name field}
// and per free block {0xFFFFFFFF, offset, L}.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class PackFormat
{
public:
    enum
    {
        _HEADER_SIZE        = 16,
        _VERSION            = 5,
        _RECORD_TAG_SIZE    = 8,
        // Tag, L, N, the terminator, S and the checksum around a name.
        _RECORD_FIXED_SIZE  = 34,
        // N, the terminator, S and the checksum: the head part after tag and L.
        _HEAD_PART_FIXED    = 26,
        _MAX_HEAD_PART      = 1024,
        _MAX_NAME_LENGTH    = 498,
        _TRAILER_SIZE       = 16,
        _ENTRY_ITEM_FIXED   = 36,
        _FREE_ITEM_SIZE     = 12,
        // A free block is split when the record leaves at least this much spare.
        _SPLIT_SPARE        = 102400,
        // Units of "<<QLP_DICTIONARY>>".
        _DICTIONARY_NAME_LENGTH = 18,
    };

    static const _dword _TAG_LIVE = 0x00445355;
    static const _dword _TAG_FREE = 0;
    static const _dword _ITEM_FREE = 0xFFFFFFFF;
    static const _dword _ITEM_RESERVED = 0xFFFFFFFE;
    static const _char* const _DICTIONARY_NAME;

    // The 16-byte header of a new pack.
    static void BuildHeader(_byte* header);
    // 1 when the first 8 bytes are the magic and version 5.
    static _bool IsHeader(const _byte* header);

    // The 16-byte trailer pointing at the dictionary record.
    static void BuildTrailer(_byte* trailer, _dword dictionaryOffset);
    // The dictionary offset of a valid trailer (the pack is longer than 32
    // bytes, the magic matches, the offset is neither 0 nor past the pack).
    static _bool ReadTrailer(const _byte* trailer, _qword packSize, _dword& dictionaryOffset);

    // Bytes of a record of a name of nameLength units and size data bytes
    // after tag and L: 2N + 26 + S (64-bit, never wraps).
    static _qword RecordLength(_dword nameLength, _dword size) { return 2ull * nameLength + _HEAD_PART_FIXED + size; }
    // Offset of the data from the record's start: 2N + 34.
    static _dword DataOffset(_dword nameLength) { return 2 * nameLength + _RECORD_FIXED_SIZE; }

    // Writes tag, L and the head part {N, name, 0, S, checksum} of a live
    // record to head (room for 2N + 34 bytes); returns the bytes written.
    static _dword BuildRecordHead(_byte* head, StringPtr name, _dword length, _dword size, const MD5Code& checksum);

    // The 16-byte checksum stored at bytes (any alignment).
    static MD5Code ReadChecksum(const _byte* bytes);
    // 1 when the units at bytes (any alignment) are "<<QLP_DICTIONARY>>" and
    // its zero unit.
    static _bool IsDictionaryName(const _byte* bytes);

    static _dword ReadDword(const _byte* bytes);
    static void WriteDword(_byte* bytes, _dword value);
};

}
