// Downloads of many small files ("P2PBench scale"): 1,000 and 30,000 files
// of 4 KiB and of 16 KiB from one source over TCP, every file checked and
// stored, as the speed runs measure them. A set's two sizes are measured by
// turns, three rounds, so that both see the same load; each figure is the
// median of the three runs. The ratios: the time per file at 1,000 files
// over that at 30,000 (1.0 when the cost is linear in the files), and the
// client's peak private memory at 30,000 files of 4 KiB over that at 30,000
// of 16 KiB (1.0 when it does not grow with the bytes already stored). A
// client in which nothing moved for its stall bound, or that ran out of
// patience, stops and is counted with an endless time. P2PBENCH_ONLY with
// "many4k" or "many16k" measures that set alone.
#include "bench/P2PBench.h"

#include "bench/BenchMedian.h"

#include <limits>
#include <stdio.h>

namespace P2PBench
{

namespace
{

const size_t _FEW = 1000;
const int _ROUNDS = 3;
const char* const _LABELS[] = { "4k", "16k" };
const double _ENDLESS = std::numeric_limits<double>::infinity();

// One set's runs at both sizes.
struct SetRuns
{
    std::vector<SwarmResult> mFew;
    std::vector<SwarmResult> mMany;
};

// The list of the first count files of set, as the set "SET_COUNT".
std::string WriteFirstFiles(const std::string& set, size_t count)
{
    const std::string name = set + "_" + std::to_string(count);
    std::vector<FileEntry> files = ReadFileList(ListPath(set));
    files.resize(std::min(files.size(), count));
    return WriteFileList(ListPath(name), files) ? name : std::string();
}

double SecondsPerFile(const SwarmResult& run)
{
    return run.mFinished && run.mFiles > 0 ? run.mSeconds / run.mFiles : _ENDLESS;
}

double MedianPerFile(const std::vector<SwarmResult>& runs)
{
    std::vector<double> values;
    for (const SwarmResult& run : runs)
        values.push_back(SecondsPerFile(run));
    return Bench::Median(values);
}

// The median peak private memory of the runs that finished (or of those
// that did not); 0 without one.
double MedianPeakPrivate(const std::vector<SwarmResult>& runs, bool finished = true)
{
    std::vector<double> values;
    for (const SwarmResult& run : runs)
        if (run.mFinished == finished)
            values.push_back(run.mPeakPrivate);
    return Bench::Median(values);
}

double MiB(double bytes)
{
    return bytes / 1024.0 / 1024.0;
}

SwarmResult RunOnce(const std::string& set)
{
    SwarmResult result;
    RunSwarm("tcp", set, 1, result);
    return result;
}

// The runs' figures at one size, as "p2p_many_4k_30k_...": the median time
// per file (a run that did not finish counting as endless), the median
// seconds and peak of the runs that finished, and how many did not, with the
// median of the files they stored and of their peaks.
void PrintSize(const std::string& run, const std::vector<SwarmResult>& runs)
{
    const double perFile = MedianPerFile(runs);
    if (perFile < _ENDLESS)
        printf("figure: %s_ms_per_file %.3f ms\n", run.c_str(), perFile * 1000.0);
    std::vector<double> seconds, stored;
    int stalled = 0;
    for (const SwarmResult& result : runs)
    {
        (result.mFinished ? seconds : stored).push_back(result.mFinished ? result.mSeconds : result.mStored);
        stalled += result.mStalled ? 1 : 0;
    }
    if (!seconds.empty())
    {
        printf("figure: %s_seconds %.2f s\n", run.c_str(), Bench::Median(seconds));
        printf("figure: %s_client_private_peak %.1f MiB\n", run.c_str(), MiB(MedianPeakPrivate(runs)));
    }
    if (stored.empty())
        return;
    printf("figure: %s_unfinished_runs %d of %d (%d stalled)\n", run.c_str(), (int) stored.size(), (int) runs.size(),
           stalled);
    printf("figure: %s_unfinished_files_stored %.0f files\n", run.c_str(), Bench::Median(stored));
    printf("figure: %s_unfinished_client_private_peak %.1f MiB\n", run.c_str(),
           MiB(MedianPeakPrivate(runs, false)));
}

void PrintSet(const std::string& label, const SetRuns& runs)
{
    const std::string name = "p2p_many_" + label;
    PrintSize(name + "_1k", runs.mFew);
    PrintSize(name + "_30k", runs.mMany);
    const double many = MedianPerFile(runs.mMany);
    printf("ratio: %s_per_file_1k_vs_30k %.3f goal>=0.75\n", name.c_str(),
           many < _ENDLESS ? MedianPerFile(runs.mFew) / many : 0.0);
    fflush(stdout);
}

// Three rounds of both sizes of set, by turns.
bool MeasureSet(const std::string& set, SetRuns& runs)
{
    const std::string few = WriteFirstFiles(set, _FEW);
    if (few.empty())
        return false;
    for (int round = 0; round < _ROUNDS; round++)
    {
        runs.mFew.push_back(RunOnce(few));
        runs.mMany.push_back(RunOnce(set));
    }
    return true;
}

void RemoveWorkFiles(const std::vector<std::string>& sets)
{
    const std::wstring folder = WorkFolder();
    DeleteFileW((folder + L"source.qlp").c_str());
    DeleteFileW((folder + L"client.qlp").c_str());
    for (const std::string& set : sets)
    {
        DeleteFileW(ListPath(set).c_str());
        DeleteFileW(ListPath(set + "_" + std::to_string(_FEW)).c_str());
    }
}

}

int RunScaleDriver()
{
    std::vector<std::string> sets;
    for (const char* set : _MANY_SETS)
        if (Selected(set))
            sets.push_back(set);
    if (!BuildSourcePack(WorkFolder() + L"source.qlp", sets) || !HostTracker(sets))
    {
        printf("the sources' pack or the tracker could not be made\n");
        return 1;
    }
    double peaks[2] = {};
    for (size_t i = 0; i < 2; i++)
    {
        SetRuns runs;
        if (!Selected(_MANY_SETS[i]) || !MeasureSet(_MANY_SETS[i], runs))
            continue;
        PrintSet(_LABELS[i], runs);
        peaks[i] = MedianPeakPrivate(runs.mMany);
    }
    // Without a finished run of a set its peak is not known: the ratio is 0.
    if (sets.size() == 2)
        printf("ratio: p2p_many_private_4k_vs_16k %.3f goal>=0.9\n", peaks[1] > 0 ? peaks[0] / peaks[1] : 0.0);
    fflush(stdout);
    RemoveWorkFiles(sets);
    ExitProcess(0);
}

}
