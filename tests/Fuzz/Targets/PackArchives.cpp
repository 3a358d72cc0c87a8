// Pack archives as a downloaded pack is opened: the input is the whole file,
// opened read-only (its directory from the dictionary, else by a scan), then
// every resource the directory names is opened and read to its end. Every
// other input is read through plain reads instead of a mapping of the file.
#include "tests/Fuzz/Engine/ByteWriter.h"
#include "tests/Storage/Support/PackBytes.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Pack/PackArchive.h"

#include <windows.h>

#include <stdlib.h>

using namespace Tessik;
using StorageTest::PackBytes;

namespace
{

const _dword _MAX_OPENED = 16;

std::wstring sPath;
CriticalSection sLock;

void RemovePack()
{
    ::DeleteFileW(sPath.c_str());
}

// The pack file of this process in the temporary folder, removed at its end.
void SetUp()
{
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    sPath = std::wstring(folder) + L"fuzz-pack-" + std::to_wstring(::GetCurrentProcessId()) + L".qlp";
    atexit(RemovePack);
}

_bool CollectName(const _char* name, _dword number, void* user1, void*)
{
    static_cast<std::vector<std::wstring>*>(user1)->push_back(name);
    return number < _MAX_OPENED;
}

// 1 when the resource opened and read to its end.
_bool ReadResource(PackArchive& pack, const std::wstring& name)
{
    IDataStream* stream = pack.OpenResource(name.c_str());
    if (stream == _null)
        return _false;
    std::vector<_byte> data(stream->GetSize() + 1);
    const _bool read = stream->Read(data.data(), stream->GetSize());
    stream->Destroy(1);
    return read;
}

std::string Run(const _byte* data, _dword length)
{
    StorageTest::WriteBytes(sPath, StorageTest::Bytes(data, data + length));
    PackArchive::SetMappingLimit(length % 2 == 0 ? 0xFFFFFFFF : 0);
    PackArchive pack(sLock, _null);
    if (!pack.OpenArchiveReadOnly(sPath.c_str(), L"pack"))
        return "refused";
    std::vector<std::wstring> names;
    pack.EnumerateResource(CollectName, &names, _null, _null);
    _dword read = 0;
    for (const std::wstring& name : names)
        read += ReadResource(pack, name) ? 1 : 0;
    if (names.empty())
        return "opened, empty";
    return read == names.size() ? "opened, every resource read" : "opened, a resource refused";
}

StorageTest::Bytes Items(const PackBytes& pack, size_t first, size_t second, bool free)
{
    StorageTest::Bytes items;
    StorageTest::AddEntryItem(items, L"a.txt", (unsigned int) first, 2 * 5 + 26 + 5, (unsigned int) first + 44, 5);
    StorageTest::AddEntryItem(items, L"data\\b.bin", (unsigned int) second, 2 * 10 + 26 + 3,
                              (unsigned int) second + 54, 3);
    if (free)
        StorageTest::AddFreeItem(items, (unsigned int) pack.Size() - 108, 100);
    return items;
}

StorageTest::Bytes Compressed(const StorageTest::Bytes& bytes)
{
    ByteBuffer buffer;
    buffer.Allocate((_dword) bytes.size());
    memcpy(buffer.GetData(), bytes.data(), bytes.size());
    Compression::Compress(buffer, 1.0f);
    return StorageTest::Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Packs as the pack tests build them: with a raw or a compressed dictionary,
// with a free block, and without a dictionary (read by the scan).
void Corpus(std::vector<Fuzz::Bytes>& corpus)
{
    for (int kind = 0; kind < 3; kind++)
    {
        PackBytes pack;
        const size_t first = pack.AddRecord(L"a.txt", "hello");
        const size_t second = pack.AddRecord(L"data\\b.bin", "xyz", 7);
        if (kind == 1)
            pack.AddFree(100);
        const StorageTest::Bytes items = Items(pack, first, second, kind == 1);
        if (kind < 2)
            pack.AddDictionary(kind == 0 ? items : Compressed(items));
        corpus.push_back(Fuzz::Bytes(pack.Get().begin(), pack.Get().end()));
    }
    PackBytes scanned;
    scanned.AddRecord(L"one", "1");
    scanned.AddFree(40);
    scanned.AddRecord(L"two", std::string(300, 't'), 0, 400);
    corpus.push_back(Fuzz::Bytes(scanned.Get().begin(), scanned.Get().end()));
}

}

const Fuzz::Target& Fuzz::TheTarget()
{
    static const Target sTarget = { "pack_archives", SetUp, Corpus, Run, _null };
    return sTarget;
}
