// Pack archive throughput beside plain Win32 files, and opening a large pack
// through its dictionary beside scanning its records.
//
// Throughput: N resources of 256 KiB and of 4 KiB are written through a pack
// archive (created, written, closed with its dictionary) and read back (opened,
// each resource read whole into a new buffer), beside the same bytes written
// to and read from one plain file per resource (CreateFileW, WriteFile or
// ReadFile into a new buffer, CloseHandle). Each side runs several rounds and
// counts its best, the reference before and after the pack so that a quiet
// moment favours the reference.
//
// Opening: packs of 10,000 records (of 16 KiB and of 64 KiB) are opened
// through their dictionary and, with the trailer removed, by scanning the
// records; mapped, as the archive does by default, with the read fallback
// shown as figures too. The page cache is warm for both.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Pack/PackArchive.h"

#include "bench/BenchClock.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

using Tessik::ByteBuffer;
using Tessik::CriticalSection;
using Tessik::FileSystem;
using Tessik::IDataStream;
using Tessik::Memory;
using Tessik::PackArchive;
using Tessik::String;
using Tessik::StringFormatter;

namespace
{

const int _ROUNDS = 5;
const _dword _OPEN_RECORDS = 10000;

struct Workload
{
    const char* mName;
    _dword mSize;
    _dword mCount;
};

const Workload _WORKLOADS[] = {
    { "256k", 256 * 1024, 64 },
    { "4k", 4 * 1024, 2048 },
};

// Packs of 10,000 records of one size: the scan touches every record, the
// dictionary open reads one record, whatever the size.
struct OpenWorkload
{
    const char* mName;
    _dword mSize;
};

const OpenWorkload _OPEN_WORKLOADS[] = {
    { "10000x16k", 16 * 1024 },
    { "10000x64k", 64 * 1024 },
};

String NameOf(_dword index)
{
    return StringFormatter::FormatString(L"data\\file%.5u.bin", index);
}

void Fill(_byte* data, _dword size, _dword seed)
{
    _dword state = seed * 2654435761u + 1;
    for (_dword i = 0; i < size; i++)
    {
        state = state * 1103515245u + 12345u;
        data[i] = (_byte) (state >> 16);
    }
}

// Plain Win32 files, one per resource, in folder.
double PlainWrite(const String& folder, const Workload& load, const _byte* data)
{
    const double start = Bench::Seconds();
    for (_dword i = 0; i < load.mCount; i++)
    {
        const String path = folder + L"\\" + StringFormatter::FormatString(L"file%.5u.bin", i);
        HANDLE file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, data, load.mSize, &written, nullptr);
        ::CloseHandle(file);
    }
    return Bench::Seconds() - start;
}

double PlainRead(const String& folder, const Workload& load)
{
    const double start = Bench::Seconds();
    for (_dword i = 0; i < load.mCount; i++)
    {
        const String path = folder + L"\\" + StringFormatter::FormatString(L"file%.5u.bin", i);
        HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        const DWORD size = ::GetFileSize(file, nullptr);
        void* buffer = Memory::Allocate(size);
        DWORD read = 0;
        ::ReadFile(file, buffer, size, &read, nullptr);
        ::CloseHandle(file);
        Memory::Free(buffer);
    }
    return Bench::Seconds() - start;
}

double PackWrite(CriticalSection& lock, const String& path, const Workload& load, const _byte* data)
{
    const double start = Bench::Seconds();
    {
        PackArchive pack(lock, nullptr);
        pack.CreateArchive(path, L"");
        for (_dword i = 0; i < load.mCount; i++)
            pack.WriteResource(NameOf(i), data, load.mSize, nullptr, nullptr);
    }
    return Bench::Seconds() - start;
}

double PackRead(CriticalSection& lock, const String& path, const Workload& load)
{
    const double start = Bench::Seconds();
    PackArchive pack(lock, nullptr);
    pack.OpenArchive(path, L"", 0, 0);
    for (_dword i = 0; i < load.mCount; i++)
    {
        IDataStream* stream = pack.OpenResource(NameOf(i));
        ByteBuffer bytes;
        stream->ReadAll(bytes, 0);
        stream->Destroy(1);
    }
    return Bench::Seconds() - start;
}

template <typename Step>
double Best(Step step)
{
    double best = 1e30;
    for (int round = 0; round < _ROUNDS; round++)
    {
        const double seconds = step();
        if (seconds < best)
            best = seconds;
    }
    return best;
}

double MegabytesPerSecond(const Workload& load, double seconds)
{
    return (double) load.mSize * load.mCount / (1024.0 * 1024.0) / seconds;
}

void PrintPair(const char* what, const Workload& load, double pack, double plainBefore, double plainAfter)
{
    const double plain = plainBefore < plainAfter ? plainBefore : plainAfter;
    printf("figure: pack_%s_%s %.1f MB/s\n", what, load.mName, MegabytesPerSecond(load, pack));
    printf("figure: plain_%s_%s %.1f MB/s\n", what, load.mName, MegabytesPerSecond(load, plain));
    printf("ratio: pack_%s_%s %.3f goal>=0.8\n", what, load.mName, plain / pack);
}

void RunThroughput(CriticalSection& lock, const String& folder, const Workload& load)
{
    _byte* data = (_byte*) Memory::Allocate(load.mSize);
    Fill(data, load.mSize, load.mSize);
    const String plainFolder = folder + L"\\plain";
    FileSystem::CreateDir(plainFolder);
    const String packPath = folder + L"\\bench.qlp";

    const double writeBefore = Best([&] { return PlainWrite(plainFolder, load, data); });
    const double packWrite = Best([&] { return PackWrite(lock, packPath, load, data); });
    const double writeAfter = Best([&] { return PlainWrite(plainFolder, load, data); });
    PrintPair("write", load, packWrite, writeBefore, writeAfter);

    const double readBefore = Best([&] { return PlainRead(plainFolder, load); });
    const double packRead = Best([&] { return PackRead(lock, packPath, load); });
    const double readAfter = Best([&] { return PlainRead(plainFolder, load); });
    PrintPair("read", load, packRead, readBefore, readAfter);

    FileSystem::DeleteDir(plainFolder);
    FileSystem::Delete(packPath);
    Memory::Free(data);
}

double OpenPack(CriticalSection& lock, const String& path, _dword expected)
{
    const double start = Bench::Seconds();
    PackArchive pack(lock, nullptr);
    pack.OpenArchive(path, L"", 0, 0);
    const double seconds = Bench::Seconds() - start;
    if (pack.GetResourceNumber() < expected)
        printf("error: %u resources instead of %u\n", pack.GetResourceNumber(), expected);
    return seconds;
}

// A closed pack of _OPEN_RECORDS records of size bytes, written in a shuffled
// name order as downloads arrive.
void MakeOpenPack(CriticalSection& lock, const String& path, _dword size)
{
    _byte* data = (_byte*) Memory::Allocate(size);
    Fill(data, size, 7);
    PackArchive pack(lock, nullptr);
    pack.CreateArchive(path, L"");
    for (_dword i = 0; i < _OPEN_RECORDS; i++)
        pack.WriteResource(NameOf((i * 7919) % _OPEN_RECORDS), data, size, nullptr, nullptr);
    Memory::Free(data);
}

// Cuts the trailer, so that the next open scans the records.
void CutTrailer(const String& path)
{
    _dword size = 0;
    FileSystem::GetFileSize(path, size);
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetFilePointer(file, (LONG) (size - 16), nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
}

// Opens mapped (the archive's default) and with the read fallback.
void TimeOpens(CriticalSection& lock, const String& path, double& mapped, double& read)
{
    mapped = Best([&] { return OpenPack(lock, path, _OPEN_RECORDS); });
    PackArchive::SetMappingLimit(0);
    read = Best([&] { return OpenPack(lock, path, _OPEN_RECORDS); });
    PackArchive::SetMappingLimit(0xFFFFFFFF);
}

void RunOpen(CriticalSection& lock, const String& folder, const OpenWorkload& load)
{
    const String path = folder + L"\\open.qlp";
    MakeOpenPack(lock, path, load.mSize);
    double dictionary, dictionaryRead, scan, scanRead;
    TimeOpens(lock, path, dictionary, dictionaryRead);
    CutTrailer(path);
    TimeOpens(lock, path, scan, scanRead);
    printf("figure: pack_open_dictionary_%s %.2f ms\n", load.mName, dictionary * 1000.0);
    printf("figure: pack_open_scan_%s %.2f ms\n", load.mName, scan * 1000.0);
    printf("figure: pack_open_dictionary_read_%s %.2f ms\n", load.mName, dictionaryRead * 1000.0);
    printf("figure: pack_open_scan_read_%s %.2f ms\n", load.mName, scanRead * 1000.0);
    printf("ratio: pack_open_dictionary_over_scan_%s %.1f goal>=20\n", load.mName, scan / dictionary);
    FileSystem::Delete(path);
}

}

int main()
{
    CriticalSection lock;
    const String folder = Tessik::System::GetTempDir() + L"\\pack-bench";
    FileSystem::CreateDir(folder);
    for (const Workload& load : _WORKLOADS)
        RunThroughput(lock, folder, load);
    for (const OpenWorkload& load : _OPEN_WORKLOADS)
        RunOpen(lock, folder, load);
    FileSystem::DeleteDir(folder);
    return 0;
}
