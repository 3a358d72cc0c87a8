// The entry of every fuzz target program.
//   TARGET --seed N --count N --seconds N [--failures DIR]
//       reads the corpus, then mutated inputs until count inputs (0: no
//       bound) or seconds (0: no bound) have passed, whichever comes first;
//   TARGET --run FILE...
//       reads each file once, as it stands.
// Prints the inputs per second, the results and the lines reached; exits 1
// after the first fault, whose input it wrote to a file.
#include "tests/Fuzz/Engine/FaultRecord.h"
#include "tests/Fuzz/Engine/GuardedInput.h"
#include "tests/Fuzz/Engine/InputFile.h"
#include "tests/Fuzz/Engine/LineCounter.h"
#include "tests/Fuzz/Engine/Mutator.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "tests/Support/DebugOutputCapture.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>

namespace Fuzz
{

namespace
{

// With 64 the heap is checked at inputs 0, 64, 128 and so on, and once at the end, so damage may
// come from any input since the previous check.
const unsigned int _HEAP_CHECK_INTERVAL = 64;
// Bounds the corpus and the kept inputs together.
const size_t _MAX_POOL = 4096;
// Tells an assertion report from ordinary trace text in RunOne.
const wchar_t* const _ASSERTION = L"Assert Failed : ";

// Shared by RunOne, which counts trace output, and the public CountLine, which targets call from
// their logs.
LineCounter sCounter;

struct Options
{
    unsigned int mSeed = 1;
    unsigned int mCount = 0;
    unsigned int mSeconds = 0;
    std::string mFailures = "fuzz-failures";
    std::vector<std::string> mRunFiles;
};

// Fails on an unknown option and on one whose value is missing. --run takes all the remaining
// arguments as files, so other options must come before it.
_bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i++)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--seed" && hasValue)
            options.mSeed = (unsigned int) strtoul(argv[++i], _null, 10);
        else if (option == "--count" && hasValue)
            options.mCount = (unsigned int) strtoul(argv[++i], _null, 10);
        else if (option == "--seconds" && hasValue)
            options.mSeconds = (unsigned int) strtoul(argv[++i], _null, 10);
        else if (option == "--failures" && hasValue)
            options.mFailures = argv[++i];
        else if (option == "--run")
            options.mRunFiles.assign(argv + i + 1, argv + argc), i = argc;
        else
            return _false;
    }
    // Without files or a bound the mutation loop would never end, so such a command line is
    // refused.
    return !options.mRunFiles.empty() || options.mCount != 0 || options.mSeconds != 0;
}

double Seconds()
{
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    return (double) now.QuadPart / (double) frequency.QuadPart;
}

void CheckHeap()
{
    if (!::HeapValidate(::GetProcessHeap(), 0, _null))
    {
        FaultRecord::Report("the process heap is damaged");
        exit(1);
    }
}

// The expected assertion that text reports, or null.
const wchar_t* ExpectedAssertion(const Target& target, const std::wstring& text)
{
    // The match includes the prefix and the line end, so an expected text does not also admit a
    // longer assertion that begins with it.
    for (const wchar_t* const* expected = target.mExpectedAssertions; expected != _null && *expected != _null;
         expected++)
    {
        if (text.find(std::wstring(_ASSERTION) + *expected + L"\r\n") != std::wstring::npos)
            return *expected;
    }
    return _null;
}

// Reads one input with the trace on the debugger output, counting its
// result and lines; an assertion report other than the target's expected
// ones is a fault.
void RunOne(const Target& target, GuardedInput& guard, const Bytes& input)
{
    // Clears the previous input's lines and result, so that the signature taken afterwards
    // describes this input alone.
    sCounter.BeginInput();
    const _byte* placed = guard.Place(input);
    std::vector<std::wstring> texts;
    std::string result;
    {
        // The texts are taken out while the capture still exists, and the capture ends before
        // anything is counted or printed.
        DebugOutputCapture capture;
        result = target.mRun(placed, (_dword) input.size());
        texts = capture.Texts();
    }
    sCounter.CountResult(result);
    for (const std::wstring& text : texts)
    {
        if (text.find(_ASSERTION) == std::wstring::npos)
        {
            sCounter.CountLine(text);
            continue;
        }
        const wchar_t* expected = ExpectedAssertion(target, text);
        if (expected == _null)
        {
            printf("%ls\n", text.substr(text.find(_ASSERTION)).c_str());
            FaultRecord::Report("an engine assertion");
            exit(1);
        }
        // Counted under a label of its own, because folding would cut the report after the ": " in
        // its prefix and merge different assertions into one line.
        sCounter.CountLine(L"assertion " + std::wstring(expected));
    }
}

// Seed 1 and index 42 of bt_messages give fuzz-failures\bt_messages-seed1-42.bin with the default
// folder.
std::string FailureFile(const Options& options, const char* name, unsigned int index)
{
    char file[64];
    sprintf(file, "\\%s-seed%u-%u.bin", name, options.mSeed, index);
    return options.mFailures + file;
}

int RunFiles(const Target& target, const Options& options)
{
    GuardedInput guard(Mutator::_MAX_INPUT);
    for (const std::string& path : options.mRunFiles)
    {
        Bytes input;
        if (!ReadInputFile(std::wstring(path.begin(), path.end()), input))
        {
            printf("fuzz %s: cannot read %s\n", target.mName, path.c_str());
            // 2 means the run could not be done, as for a bad command line; 1 is kept for faults.
            return 2;
        }
        // The suffix keeps a repeated fault from overwriting the file that is being run.
        FaultRecord::SetCurrent(&input, path + ".again");
        RunOne(target, guard, input);
        // Checked after each file, so heap damage is reported with the file just read.
        CheckHeap();
        printf("fuzz %s: %s read without a fault\n", target.mName, path.c_str());
    }
    sCounter.Print();
    return 0;
}

int RunMutations(const Target& target, const Options& options)
{
    std::vector<Bytes> pool;
    target.mCorpus(pool);
    // Taken before the pool grows: indexes below it are corpus inputs, later ones are mutations.
    // The corpus must hold at least one input for the mutations to pick from.
    const size_t corpusSize = pool.size();
    GuardedInput guard(Mutator::_MAX_INPUT);
    Mutator mutator(options.mSeed);
    std::set<std::wstring> signatures;
    const double start = Seconds();
    unsigned int index = 0;
    // Declared outside the loop because FaultRecord keeps a pointer to it, which the final
    // CheckHeap may still use.
    Bytes input;
    for (;; index++)
    {
        // The count covers mutations only: --count 1000 with a corpus of 20 reads 1020 inputs. The
        // time bound can also stop the run within the corpus.
        if ((options.mCount != 0 && index >= options.mCount + corpusSize) ||
            (options.mSeconds != 0 && Seconds() - start >= options.mSeconds))
            break;
        // The corpus first, as it stands: each valid form must read cleanly.
        if (index < corpusSize)
            input = pool[index];
        else
            input = mutator.Mutate(pool[mutator.Below((unsigned int) pool.size())],
                                   pool[mutator.Below((unsigned int) pool.size())]);
        // Must come before RunOne, which may not return.
        FaultRecord::SetCurrent(&input, FailureFile(options, target.mName, index));
        RunOne(target, guard, input);
        // The insert stands first so that corpus signatures are recorded too. A mutated input
        // joins the pool only if its result and set of lines are new, and can then be mutated
        // further.
        if (signatures.insert(sCounter.InputSignature()).second && index >= corpusSize && pool.size() < _MAX_POOL)
            pool.push_back(input);
        if (index % _HEAP_CHECK_INTERVAL == 0)
            CheckHeap();
    }
    CheckHeap();
    const double seconds = Seconds() - start;
    printf("fuzz %s: seed %u, %u inputs (%u in the corpus) in %.1f s, %.0f inputs/s, %u kept for mutation, no fault\n",
           target.mName, options.mSeed, index, (unsigned int) corpusSize, seconds,
           seconds > 0 ? index / seconds : 0.0, (unsigned int) (pool.size() - corpusSize));
    sCounter.Print();
    return 0;
}

}

void CountLine(const wchar_t* line)
{
    sCounter.CountLine(line);
}

}

int main(int argc, char** argv)
{
    using namespace Fuzz;
    setvbuf(stdout, _null, _IOLBF, 4096);
    const Target& target = TheTarget();
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        printf("usage: %s --seed N --count N --seconds N [--failures DIR] | --run FILE...\n", target.mName);
        return 2;
    }
    // The --seconds bound still advances, as Seconds reads the performance counter.
    Tessik::Clock::FreezeTestClock();
    // RunOne captures the debugger output, so the trace has to go there for lines and assertions
    // to be seen.
    Tessik::Trace::SetMode(Tessik::Trace::_MODE_DEBUGGER);
    // Installed before mSetUp, so a fault during set-up is reported as well, with no input.
    FaultRecord::Install();
    if (target.mSetUp != _null)
        target.mSetUp();
    return options.mRunFiles.empty() ? RunMutations(target, options) : RunFiles(target, options);
}
