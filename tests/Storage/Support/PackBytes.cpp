/*
 * Builds QLP pack images in a byte vector, field by field, with numbers and name units stored low
 * byte first, and moves whole files between memory and disk. PutDword and PutName are the base of
 * records, dictionary items and trailer alike. A dictionary is put together first with
 * AddEntryItem and AddFreeItem, using the offsets that AddRecord and AddFree returned, and then
 * passed to AddDictionary, which appends it as a record and adds the trailer.
 */
#include "tests/Storage/Support/PackBytes.h"

#include <windows.h>

namespace StorageTest
{

void PutDword(Bytes& bytes, unsigned int value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back((unsigned char) (value >> (8 * i)));
}

// Inverse of PutDword: starts at the highest byte, so 78 56 34 12 reads as 0x12345678. at() throws
// std::out_of_range when fewer than four bytes remain from offset on.
unsigned int GetDword(const Bytes& bytes, size_t offset)
{
    unsigned int value = 0;
    for (int i = 3; i >= 0; i--)
        value = (value << 8) | bytes.at(offset + i);
    return value;
}

void PutName(Bytes& bytes, const std::wstring& name)
{
    for (wchar_t unit : name)
    {
        bytes.push_back((unsigned char) unit);
        bytes.push_back((unsigned char) (unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

PackBytes::PackBytes(unsigned int version)
{
    const unsigned char magic[4] = { 'Q', 'L', 'P', 0 };
    mBytes.assign(magic, magic + 4);
    PutDword(mBytes, version);
    mBytes.resize(16, 0);
}

size_t PackBytes::AddRecord(const std::wstring& name, const std::string& data, unsigned int checksumWord,
                            unsigned int length)
{
    const size_t offset = mBytes.size();
    // Counts what follows the tag and length dwords: 4 (name length) + 2N + 2 (name and
    // terminator) + 4 (data size) + 16 (checksum) + S. Name "a" with three data bytes gives 31, so
    // the record takes 39 bytes.
    const unsigned int natural = (unsigned int) (2 * name.size() + 26 + data.size());
    PutDword(mBytes, 0x00445355);
    PutDword(mBytes, length != 0 ? length : natural);
    PutDword(mBytes, (unsigned int) name.size());
    PutName(mBytes, name);
    PutDword(mBytes, (unsigned int) data.size());
    // A checksumWord of 7 stores 7, 8, 9, 10; 0 stores sixteen zero bytes.
    for (int word = 0; word < 4; word++)
        PutDword(mBytes, checksumWord != 0 ? checksumWord + word : 0);
    mBytes.insert(mBytes.end(), data.begin(), data.end());
    // Slack is added only above natural; a smaller nonzero length is stored as given while name
    // and data stay whole.
    if (length > natural)
        mBytes.resize(mBytes.size() + (length - natural), 0xEE);
    return offset;
}

size_t PackBytes::AddFree(unsigned int length)
{
    const size_t offset = mBytes.size();
    PutDword(mBytes, 0);
    PutDword(mBytes, length);
    // length counts the body alone, so the block takes length + 8 bytes.
    mBytes.resize(mBytes.size() + length, 0xDD);
    return offset;
}

size_t PackBytes::AddDictionary(const Bytes& data)
{
    const size_t offset = AddRecord(L"<<QLP_DICTIONARY>>", std::string(data.begin(), data.end()));
    AddTrailer((unsigned int) offset);
    return offset;
}

void PackBytes::AddRaw(const Bytes& raw)
{
    mBytes.insert(mBytes.end(), raw.begin(), raw.end());
}

void PackBytes::AddTrailer(unsigned int offset)
{
    const unsigned char magic[8] = { 'Q', 'L', 'P', 'D', 'I', 'C', 'T', 0 };
    mBytes.insert(mBytes.end(), magic, magic + 8);
    PutDword(mBytes, offset);
    PutDword(mBytes, 0);
}

void AddEntryItem(Bytes& data, const std::wstring& name, unsigned int recordOffset, unsigned int length,
                  unsigned int dataOffset, unsigned int size, unsigned int checksumWord, unsigned int field)
{
    const unsigned int nameField = field != 0 ? field : (unsigned int) (2 * name.size() + 2);
    PutDword(data, nameField);
    PutDword(data, recordOffset);
    PutDword(data, length);
    PutDword(data, dataOffset);
    PutDword(data, size);
    for (int word = 0; word < 4; word++)
        PutDword(data, checksumWord != 0 ? checksumWord + word : 0);
    const size_t start = data.size();
    PutName(data, name);
    // Forces the name to exactly nameField bytes: for "ab" (6 bytes) a field of 10 adds four
    // zeros, and a field of 4 cuts off the terminator.
    data.resize(start + nameField, 0);
}

void AddFreeItem(Bytes& data, unsigned int offset, unsigned int length)
{
    // Stands where an entry item has its name field size, which tells the two kinds apart.
    PutDword(data, 0xFFFFFFFF);
    PutDword(data, offset);
    PutDword(data, length);
}

void WriteBytes(const std::wstring& path, const Bytes& bytes)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (!bytes.empty())
        ::WriteFile(file, bytes.data(), (DWORD) bytes.size(), &written, nullptr);
    ::CloseHandle(file);
}

Bytes ReadBytes(const std::wstring& path)
{
    Bytes bytes;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    const DWORD size = ::GetFileSize(file, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size > 0)
        ::ReadFile(file, bytes.data(), size, &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

}
