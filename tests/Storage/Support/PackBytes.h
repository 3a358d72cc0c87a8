// Test support: pack archive files built byte by byte, independent of the
// archive's own writer, and read back for comparison.
#pragma once

#include "Common/TessikTypes.h"

#include <string>
#include <vector>

namespace StorageTest
{

typedef std::vector<unsigned char> Bytes;

void PutDword(Bytes& bytes, unsigned int value);
unsigned int GetDword(const Bytes& bytes, size_t offset);
void PutName(Bytes& bytes, const std::wstring& name);

// A pack file under construction: header, records, dictionary and trailer, each
// appended in the order called. Offsets returned are the record's offset.
class PackBytes
{
public:
    // The 16-byte header ("QLP\0", version, eight zero bytes).
    explicit PackBytes(unsigned int version = 5);

    // A live record; length 0 means no slack (L = 2N + 26 + S).
    size_t AddRecord(const std::wstring& name, const std::string& data, unsigned int checksumWord = 0,
                     unsigned int length = 0);
    // A free record of length L (its body zero-filled).
    size_t AddFree(unsigned int length);
    // The dictionary record holding data (raw), followed by the trailer
    // pointing at it.
    size_t AddDictionary(const Bytes& data);
    // Raw bytes (a trailer, garbage).
    void AddRaw(const Bytes& raw);
    void AddTrailer(unsigned int offset);

    const Bytes& Get() const { return mBytes; }
    size_t Size() const { return mBytes.size(); }

private:
    Bytes mBytes;
};

// Dictionary items.
void AddEntryItem(Bytes& data, const std::wstring& name, unsigned int recordOffset, unsigned int length,
                  unsigned int dataOffset, unsigned int size, unsigned int checksumWord = 0, unsigned int field = 0);
void AddFreeItem(Bytes& data, unsigned int offset, unsigned int length);

// Whole-file helpers on full Windows paths.
void WriteBytes(const std::wstring& path, const Bytes& bytes);
Bytes ReadBytes(const std::wstring& path);

}
