// Opening a memory archive on a pack image: the image's trailer names the
// dictionary record, whose items give every resource's place in the image.
// Every extent is checked against the image before an entry points into it.
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Storage/Names/ResourceName.h"
#include "Source/Storage/Pack/MemArchive.h"
#include "Source/Storage/Pack/PackFormat.h"

namespace Tessik
{

namespace
{

// The smallest image that can hold a header, a dictionary record and a trailer.
const _dword _MIN_IMAGE_SIZE = 32;

// Bytes of the dictionary record's name, "<<QLP_DICTIONARY>>", in units.
const _dword _DICTIONARY_NAME_UNITS = 18;

// Compares 19 units, the 18 characters and the terminator, so a longer name with the same
// beginning fails. The caller must have checked that these 38 bytes lie inside the image.
_bool IsDictionaryName(const _byte* units)
{
    for (_dword index = 0; index <= _DICTIONARY_NAME_UNITS; index++)
    {
        const _char unit = (_char) (units[2 * index] | (units[2 * index + 1] << 8));
        if (unit != PackFormat::_DICTIONARY_NAME[index])
            return _false;
    }
    return _true;
}

// Unpacks the dictionary record at offset of the image into data.
_bool ReadDictionaryData(const _byte* image, _dword recordsEnd, _dword offset, ByteBuffer& data)
{
    const _dword headBytes = PackFormat::DataOffset(_DICTIONARY_NAME_UNITS);
    // The order matters: the range tests come first, so the reads after them stay inside the
    // records. The sum is made in 64 bits because an offset such as 0xFFFFFFF0 would wrap in 32
    // and look small.
    if (offset < PackFormat::_HEADER_SIZE || (_qword) offset + headBytes > recordsEnd ||
        PackFormat::ReadDword(image + offset) != PackFormat::_TAG_LIVE ||
        PackFormat::ReadDword(image + offset + 8) != _DICTIONARY_NAME_UNITS || !IsDictionaryName(image + offset + 12))
        return _false;
    const _dword size = PackFormat::ReadDword(image + offset + headBytes - 20);
    // The size comes from the image itself, so the end of the data is checked separately before
    // the bytes are used.
    if ((_qword) offset + headBytes + size > recordsEnd)
        return _false;
    data.Refer(image + offset + headBytes, size);
    return Compression::Decompress(data);
}

// Reads 16 bytes as four values in the order A, B, C, D; the caller vouches for their being there.
MD5Code ChecksumAt(const _byte* bytes)
{
    MD5Code checksum;
    checksum.mA = PackFormat::ReadDword(bytes);
    checksum.mB = PackFormat::ReadDword(bytes + 4);
    checksum.mC = PackFormat::ReadDword(bytes + 8);
    checksum.mD = PackFormat::ReadDword(bytes + 12);
    return checksum;
}

}

_bool MemArchive::OpenArchive(StringPtr name, StringPtr logicName, const void* image, _dword size)
{
    SetNames(name, logicName);
    mImage = static_cast<const _byte*>(image);
    mImageSize = size;
    // The size test has to come before ReadImageDictionary, which subtracts the trailer's size
    // from it without checking.
    if (mImage == _null || size < _MIN_IMAGE_SIZE || !ReadImageDictionary())
    {
        // A dictionary that fails halfway has already added entries; dropping them leaves a failed
        // open with an empty archive.
        while (mEntries.Number() > 0)
            RemoveEntry(mEntries.Number() - 1);
        return _false;
    }
    return _true;
}

_bool MemArchive::ReadImageDictionary()
{
    // The trailer starts here, so this is the upper limit for the dictionary record and for the
    // data of each entry.
    const _dword recordsEnd = mImageSize - PackFormat::_TRAILER_SIZE;
    _dword offset = 0;
    ByteBuffer data;
    if (!PackFormat::ReadTrailer(mImage + recordsEnd, mImageSize, offset) ||
        !ReadDictionaryData(mImage, recordsEnd, offset, data))
        return _false;
    const _byte* items = data.GetData();
    const _dword total = data.GetSize();
    for (_dword at = 0; at < total;)
    {
        // at does not pass total, so the subtraction cannot wrap, whereas a sum of at and the item
        // size might.
        if (total - at < PackFormat::_FREE_ITEM_SIZE)
            return _false;
        // The first value of an item has two uses: it is either the mark of a free item or the
        // byte length of the entry's name field.
        const _dword word = PackFormat::ReadDword(items + at);
        if (word == PackFormat::_ITEM_FREE)
        {
            at += PackFormat::_FREE_ITEM_SIZE;
            continue;
        }
        if (!AddImageEntry(items + at, total - at, recordsEnd))
            return _false;
        // AddImageEntry has checked that the fixed part and the name field fit into what is left,
        // so this step ends at total at the latest.
        at += PackFormat::_ENTRY_ITEM_FIXED + word;
    }
    return _true;
}

_bool MemArchive::AddImageEntry(const _byte* item, _dword available, _dword recordsEnd)
{
    // {F, record offset, L, data offset, S, checksum, F-byte name field}.
    const _dword field = PackFormat::ReadDword(item);
    // Names are stored in two-byte units, so an odd or zero field length cannot be right. The sum
    // is widened to 64 bits so that a huge length cannot wrap past the test.
    if (field == PackFormat::_ITEM_RESERVED || field % 2 != 0 || field == 0 ||
        (_qword) PackFormat::_ENTRY_ITEM_FIXED + field > available)
        return _false;
    const _char* units = reinterpret_cast<const _char*>(item + PackFormat::_ENTRY_ITEM_FIXED);
    _dword length = 0;
    // The name ends at its first zero unit, and the field length bounds the search: 12 bytes are 6
    // units, room for at most 5 characters and the terminator.
    while (length < field / 2 && units[length] != 0)
        length++;
    const _dword dataOffset = PackFormat::ReadDword(item + 12);
    const _dword dataSize = PackFormat::ReadDword(item + 16);
    // Reaching the end of the field means that no terminator was found. The second test holds
    // image names to the same length limit as other resource names.
    const _bool badName = length == field / 2 || length >= ResourceName::_MAX_LENGTH;
    if (badName || dataOffset < PackFormat::_HEADER_SIZE || (_qword) dataOffset + dataSize > recordsEnd)
    {
        Trace::PrintError(L"[RM] Pack image dictionary entry outside the image : %s\r\n", (const _char*) mArchiveName);
        return _false;
    }
    // The entry points straight into the image. The cast only serves the type of mData, and
    // passing _false for ownership keeps RemoveEntry from releasing these bytes.
    AddEntry(String(units, length), ChecksumAt(item + 20), dataSize, const_cast<_byte*>(mImage) + dataOffset,
             _false);
    return _true;
}

}
