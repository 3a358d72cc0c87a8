// Making a pack the way a download stores its files: records of 1 KiB in a
// shuffled order, each a memory stream saved through the resource manager
// into its pack archive (its asynchronous write path, with up to 2,000
// stores in flight so that the waits for them do not set the pace), from
// the first save until the last record is written: the wall-clock time, with the processor time
// of this process (the callers' part of the write path and the I/O
// thread's; the waits sleep) and the time spent inside the save calls as
// figures beside it. 10,000 and 100,000 records by turns, three rounds; each
// figure is the median of the three, and the ratio the wall-clock time per
// record at 10,000 over that at 100,000 (1.0 when the cost is linear in the
// records).
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "bench/BenchClock.h"
#include "bench/BenchMedian.h"

#include <algorithm>
#include <random>
#include <stdio.h>
#include <vector>
#include <windows.h>

using Tessik::IDataStream;
using Tessik::IResourceManager;
using Tessik::String;

namespace
{

const _dword _RECORD_SIZE = 1024;
const _dword _FEW = 10000;
const _dword _MANY = 100000;
const int _ROUNDS = 3;
const size_t _IN_FLIGHT = 2000;
const DWORD _PATIENCE_MS = 600000;  // bound of one run
const _char _PACK_NAME[] = L"vkgamemain";

// One record to store: its name and named checksum.
struct Record
{
    String mName;
    Tessik::MD5Code mHash;
};

// One pack made: seconds of processor time, of the wall clock and inside
// the save calls.
struct Costs
{
    bool mWritten = false;
    double mProcessor = 0;
    double mWall = 0;
    double mInSaves = 0;
};

// A save on its way: the stream and the flag the write sets.
struct Store
{
    IDataStream* mStream = nullptr;
    volatile _dword mFlag = IResourceManager::_ASYNC_PENDING;
};

std::vector<Record> ShuffledRecords(_dword count, const _byte* data)
{
    std::vector<Record> records(count);
    for (_dword i = 0; i < count; i++)
    {
        records[i].mName = Tessik::StringFormatter::FormatString(L"%s\\data\\file%.6u.bin", _PACK_NAME, i);
        Tessik::MD5::ComputeNamed(records[i].mName, data, _RECORD_SIZE, records[i].mHash);
    }
    std::mt19937 random(count);
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

// Ends the stores whose write is done; false when one failed.
bool Collect(std::vector<Store*>& stores)
{
    bool written = true;
    for (size_t i = 0; i < stores.size();)
    {
        if (stores[i]->mFlag == IResourceManager::_ASYNC_PENDING)
        {
            i++;
            continue;
        }
        written = written && stores[i]->mFlag == IResourceManager::_ASYNC_DONE_TRUE;
        stores[i]->mStream->Destroy(1);
        delete stores[i];
        stores[i] = stores.back();
        stores.pop_back();
    }
    return written;
}

// Waits until fewer than limit stores are on their way; false when one
// failed or the deadline passed.
bool WaitBelow(std::vector<Store*>& stores, size_t limit, DWORD deadline)
{
    while (stores.size() >= limit && stores.size() > 0)
    {
        if (!Collect(stores) || (LONG) (GetTickCount() - deadline) > 0)
            return false;
        if (stores.size() >= limit)
            Sleep(1);
    }
    return true;
}

bool Save(IResourceManager& resources, const Record& record, const _byte* data, std::vector<Store*>& stores)
{
    Store* store = new Store;
    store->mStream = resources.CreateMemoryStream(record.mName, _RECORD_SIZE, &record.mHash);
    if (store->mStream == nullptr || !store->mStream->Write(data, _RECORD_SIZE) ||
        !resources.SaveResourceStream(record.mName, store->mStream, &store->mFlag))
    {
        if (store->mStream != nullptr)
            store->mStream->Destroy(1);
        delete store;
        return false;
    }
    stores.push_back(store);
    return true;
}

double ProcessorSeconds()
{
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return (double) (((unsigned long long) time.dwHighDateTime << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The costs from the first save until every record is written; not written
// when a save failed or the run did not end within the patience.
Costs MakePack(IResourceManager& resources, const String& path, const std::vector<Record>& records, const _byte* data)
{
    Costs costs;
    DeleteFileW(path);
    if (!resources.CreatePackArchive(path, _PACK_NAME))
        return costs;
    std::vector<Store*> stores;
    const DWORD deadline = GetTickCount() + _PATIENCE_MS;
    const double processor = ProcessorSeconds();
    const double start = Bench::Seconds();
    bool written = true;
    for (size_t i = 0; written && i < records.size(); i++)
    {
        written = WaitBelow(stores, _IN_FLIGHT, deadline);
        const double save = Bench::Seconds();
        written = written && Save(resources, records[i], data, stores);
        costs.mInSaves += Bench::Seconds() - save;
    }
    costs.mWritten = WaitBelow(stores, 1, deadline) && written;
    costs.mWall = Bench::Seconds() - start;
    costs.mProcessor = ProcessorSeconds() - processor;
    resources.RemoveAllArchives();
    DeleteFileW(path);
    return costs;
}

// The median of one cost of the runs in microseconds per record; 0 when a
// run was not written.
double PerRecord(const std::vector<Costs>& runs, double Costs::*cost, _dword records)
{
    std::vector<double> values;
    for (const Costs& run : runs)
    {
        if (!run.mWritten)
            return 0.0;
        values.push_back(run.*cost);
    }
    return Bench::Median(values) * 1e6 / records;
}

void PrintCosts(const char* size, const std::vector<Costs>& runs, _dword records)
{
    printf("figure: pack_make_%s_us_per_record %.2f us\n", size, PerRecord(runs, &Costs::mWall, records));
    printf("figure: pack_make_%s_cpu_us_per_record %.2f us\n", size, PerRecord(runs, &Costs::mProcessor, records));
    printf("figure: pack_make_%s_in_save_calls_us_per_record %.2f us\n", size,
           PerRecord(runs, &Costs::mInSaves, records));
}

}

int main()
{
    std::vector<_byte> data(_RECORD_SIZE);
    for (_dword i = 0; i < _RECORD_SIZE; i++)
        data[i] = (_byte) (i * 2654435761u >> 24);
    IResourceManager& resources = *Tessik::CreateResourceManager();
    const String path = Tessik::System::GetTempDir() + L"\\pack-make-bench.qlp";
    const std::vector<Record> few = ShuffledRecords(_FEW, data.data());
    const std::vector<Record> many = ShuffledRecords(_MANY, data.data());
    std::vector<Costs> fewRuns, manyRuns;
    for (int round = 0; round < _ROUNDS; round++)
    {
        fewRuns.push_back(MakePack(resources, path, few, data.data()));
        manyRuns.push_back(MakePack(resources, path, many, data.data()));
    }
    const double fewPerRecord = PerRecord(fewRuns, &Costs::mWall, _FEW);
    const double manyPerRecord = PerRecord(manyRuns, &Costs::mWall, _MANY);
    if (fewPerRecord == 0 || manyPerRecord == 0)
        printf("a pack could not be made within %u s\n", (unsigned) (_PATIENCE_MS / 1000));
    PrintCosts("10k", fewRuns, _FEW);
    PrintCosts("100k", manyRuns, _MANY);
    printf("ratio: pack_make_per_record_10k_vs_100k %.3f goal>=0.75\n",
           manyPerRecord > 0 ? fewPerRecord / manyPerRecord : 0.0);
    resources.DeleteSingleton(1);
    return 0;
}
