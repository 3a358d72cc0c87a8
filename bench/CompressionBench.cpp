// Throughput of the compressed container beside raw zlib compress2/uncompress
// on the same buffers, for text-like and for random data. Both sides read a
// freshly copied input, produce a new output block per run and let the buffer
// take it over in place of the input, so that they differ only in what the
// container adds: its 20-byte header.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Memory/Memory.h"

#include "bench/BenchClock.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

namespace
{

const _dword _DATA_SIZE = 1024 * 1024;
const double _MINIMUM_SECONDS = 3.0;
// Room for data that does not pack, so that both kinds take the success path.
const float _RATIO = 1.01f;

void FillTextLike(_byte* data, _dword size)
{
    static const char words[] = "speed limit peer tracker chunk upload download manifest version resource "
                                "archive package session connection index server lobby account ";
    _dword state = 1;
    for (_dword i = 0; i < size; i++)
    {
        if (i % 61 == 0)
            state = state * 1664525u + 1013904223u;
        data[i] = (_byte) words[(i + (state >> 20)) % (sizeof(words) - 1)];
    }
}

void FillRandom(_byte* data, _dword size)
{
    _dword state = 12345;
    for (_dword i = 0; i < size; i++)
    {
        state = state * 1103515245u + 12345u;
        data[i] = (_byte) (state >> 16);
    }
}

enum
{
    _MAX_PAIRS = 4096,
};

// Times one run of step after an untimed prepare.
template <typename Prepare, typename Step>
double TimedRun(Prepare prepare, Step step)
{
    prepare();
    const double before = Bench::Seconds();
    step();
    return Bench::Seconds() - before;
}

// The results of paired runs: each side's best time, and the median of the
// per-pair speed ratios (a pair runs back to back, so load that comes and goes
// on the machine hits both of its runs alike).
struct Comparison
{
    double mEngineBest;
    double mZlibBest;
    double mMedianRatio;
};

int CompareDoubles(const void* a, const void* b)
{
    const double x = *(const double*) a, y = *(const double*) b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Runs engine and reference in pairs, alternating which goes first.
template <typename PrepareEngine, typename Engine, typename PrepareZlib, typename Zlib>
Comparison RunPairs(PrepareEngine prepareEngine, Engine engine, PrepareZlib prepareZlib, Zlib zlib)
{
    static double ratios[_MAX_PAIRS];
    Comparison result = { 1e30, 1e30, 0.0 };
    int pairs = 0;
    const double start = Bench::Seconds();
    do
    {
        double engineTime, zlibTime;
        if (pairs % 2 == 0)
        {
            engineTime = TimedRun(prepareEngine, engine);
            zlibTime = TimedRun(prepareZlib, zlib);
        }
        else
        {
            zlibTime = TimedRun(prepareZlib, zlib);
            engineTime = TimedRun(prepareEngine, engine);
        }
        result.mEngineBest = engineTime < result.mEngineBest ? engineTime : result.mEngineBest;
        result.mZlibBest = zlibTime < result.mZlibBest ? zlibTime : result.mZlibBest;
        ratios[pairs++] = zlibTime / engineTime;
    } while (Bench::Seconds() - start < _MINIMUM_SECONDS && pairs < _MAX_PAIRS);
    qsort(ratios, pairs, sizeof(ratios[0]), CompareDoubles);
    result.mMedianRatio = pairs % 2 == 1 ? ratios[pairs / 2] : (ratios[pairs / 2 - 1] + ratios[pairs / 2]) / 2;
    return result;
}

void Report(const char* name, const Comparison& comparison)
{
    const double megabytes = _DATA_SIZE / 1e6;
    printf("figure: %s_engine %.1f MB/s\n", name, megabytes / comparison.mEngineBest);
    printf("figure: %s_zlib %.1f MB/s\n", name, megabytes / comparison.mZlibBest);
    printf("ratio: %s %.3f goal>=0.95\n", name, comparison.mMedianRatio);
}

// A fresh copy of the bytes, so that both sides read input just written.
void CopyInto(Tessik::ByteBuffer& target, const _byte* data, _dword size)
{
    target.Allocate(size);
    memcpy(target.GetData(), data, size);
}

void CompareCompress(const char* name, const _byte* data)
{
    Tessik::ByteBuffer engineBuffer, zlibInput;
    const uLong room = (uLong) (_RATIO * _DATA_SIZE);
    const Comparison comparison = RunPairs(
               [&]() { CopyInto(engineBuffer, data, _DATA_SIZE); },
               [&]() { Tessik::Compression::Compress(engineBuffer, _RATIO); },
               [&]() { CopyInto(zlibInput, data, _DATA_SIZE); },
               [&]() {
                   _byte* packed = (_byte*) Tessik::Memory::Allocate(room);
                   uLongf length = room;
                   compress2(packed, &length, zlibInput.GetData(), _DATA_SIZE, Z_DEFAULT_COMPRESSION);
                   zlibInput.Adopt(packed, (_dword) length);
               });
    Report(name, comparison);
}

void CompareDecompress(const char* name, const _byte* data)
{
    Tessik::ByteBuffer container;
    CopyInto(container, data, _DATA_SIZE);
    Tessik::Compression::Compress(container, _RATIO);
    const _byte* stream = container.GetData() + Tessik::Compression::_HEADER_SIZE;
    const _dword streamSize = container.GetSize() - Tessik::Compression::_HEADER_SIZE;

    Tessik::ByteBuffer engineBuffer, zlibInput;
    const Comparison comparison = RunPairs(
               [&]() { engineBuffer.Copy(container); },
               [&]() { Tessik::Compression::Decompress(engineBuffer); },
               [&]() { CopyInto(zlibInput, stream, streamSize); },
               [&]() {
                   _byte* unpacked = (_byte*) Tessik::Memory::Allocate(_DATA_SIZE);
                   uLongf length = _DATA_SIZE;
                   uncompress(unpacked, &length, zlibInput.GetData(), streamSize);
                   zlibInput.Adopt(unpacked, (_dword) length);
               });
    Report(name, comparison);
}

}

int main()
{
    _byte* text = (_byte*) Tessik::Memory::Allocate(_DATA_SIZE);
    _byte* random = (_byte*) Tessik::Memory::Allocate(_DATA_SIZE);
    FillTextLike(text, _DATA_SIZE);
    FillRandom(random, _DATA_SIZE);

    CompareCompress("compress_text", text);
    CompareCompress("compress_random", random);
    CompareDecompress("decompress_text", text);
    CompareDecompress("decompress_random", random);

    Tessik::Memory::Free(text);
    Tessik::Memory::Free(random);
    return 0;
}
