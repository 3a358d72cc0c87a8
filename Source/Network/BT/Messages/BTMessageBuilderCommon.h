// What the builder files share: the header of a message id and the fixed
// leading record written through a writer.
#pragma once

#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Messages/BTMessageWriter.h"

#include <string.h>

namespace Tessik
{

namespace BTMessageBuilder
{

inline BTHeader MakeHeader(_dword id)
{
    const BTHeader header = { (_word) BTMessage::_CATEGORY, (_word) id };
    return header;
}

// A zeroed record of a message with its header set.
template <typename Record>
Record MakeRecord(_dword id)
{
    Record record;
    memset(&record, 0, sizeof(record));
    record.mHeader = MakeHeader(id);
    return record;
}

// Copies 16 hash bytes; a null hash stays zero (unknown).
inline void CopyHash(_byte* target, const _byte* hash)
{
    if (hash != _null)
        memcpy(target, hash, BTMessage::_HASH_SIZE);
}

// The message of record alone.
template <typename Record>
_dword BuildFixed(void* buffer, _dword capacity, const Record& record)
{
    BTMessageWriter writer(buffer, capacity);
    writer.Put(&record, sizeof(record));
    return writer.Finish(sizeof(record));
}

// Record, then the count entries of size each, within limit.
_dword BuildWithEntries(void* buffer, _dword capacity, const void* record, _dword recordsize, const void* entries,
                        _dword count, _dword entrysize, _dword limit);

// Record, then text cut to maxunits code units (-1: whole) and its NUL,
// within 1024 bytes.
_dword BuildWithText(void* buffer, _dword capacity, const void* record, _dword recordsize, StringPtr text,
                     _dword maxunits);

// Record, then a string pair.
_dword BuildWithStringPair(void* buffer, _dword capacity, const void* record, _dword recordsize, StringPtr file,
                           StringPtr product);

}

}
