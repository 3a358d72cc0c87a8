// Reading a text manifest token by token with the text reader, asking for the
// line number on every line as a parser that reports errors does. The reader
// must stay linear in the size of the text: the throughput on a large manifest
// is compared with the throughput on a small one in the same run.
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Memory/Memory.h"

#include "bench/BenchClock.h"

#include <stdio.h>
#include <string.h>

namespace
{

const _dword _SMALL_LINES = 2000;
const _dword _LARGE_LINES = 64000;
const double _MINIMUM_SECONDS = 2.0;

// A manifest-like ANSI text of lines "name|checksum|size".
void FillManifest(Tessik::TextReader& reader, _dword lines)
{
    const _dword lineBytes = 64;
    reader.Allocate(lines * lineBytes);
    char* text = (char*) reader.GetData();
    for (_dword line = 0; line < lines; line++)
    {
        char* at = text + line * lineBytes;
        memset(at, ' ', lineBytes);
        const int written = snprintf(at, lineBytes, "data\\maps\\level%05u.map|%08x|%u", line, line * 2654435761u, line * 7);
        at[written] = ' ';
        at[lineBytes - 2] = '\r';
        at[lineBytes - 1] = '\n';
    }
}

// Reads the whole text once; returns the tokens read.
_dword ReadOnce(Tessik::TextReader& reader, _dword& lineSum)
{
    _dword tokens = 0;
    Tessik::String token;
    while (reader.ReadToken(token))
    {
        tokens++;
        lineSum += reader.GetLineNumber();
        while (reader.ReadTokenInLine(token))
            tokens++;
    }
    return tokens;
}

// Megabytes of text read per second over repeated whole reads.
double Throughput(_dword lines, _dword& lineSum)
{
    Tessik::TextReader source;
    FillManifest(source, lines);
    Tessik::TextReader reader;
    _dword rounds = 0;
    const double start = Bench::Seconds();
    double elapsed;
    do
    {
        reader.Refer(source.GetData(), source.GetSize());
        ReadOnce(reader, lineSum);
        rounds++;
        elapsed = Bench::Seconds() - start;
    } while (elapsed < _MINIMUM_SECONDS);
    return (double) source.GetSize() * rounds / 1e6 / elapsed;
}

}

int main()
{
    _dword lineSum = 0;
    const double small = Throughput(_SMALL_LINES, lineSum);
    const double large = Throughput(_LARGE_LINES, lineSum);
    printf("figure: textreader_small_manifest %.2f MB/s\n", small);
    printf("figure: textreader_large_manifest %.2f MB/s\n", large);
    printf("ratio: textreader_large_over_small %.3f goal>=0.5\n", large / small);
    // Uses the line numbers so that the work cannot be dropped.
    printf("# line number sum %u\n", lineSum);
    return 0;
}
