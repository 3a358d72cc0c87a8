// Throughput of the engine digest on 256 KiB blocks, measured the way the
// reference tool measures its own: blocks digested one after another for three
// seconds, total bytes over total time.
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"

#include "bench/BenchClock.h"

#include <stdio.h>

int main()
{
    const _dword blockSize = 262144;
    const double duration = 3.0;
    _byte* block = (_byte*) Tessik::Memory::Allocate(blockSize);
    for (_dword i = 0; i < blockSize; i++)
        block[i] = (_byte) (i * 2654435761u >> 24);

    Tessik::MD5Code code;
    _dword blocks = 0;
    const double start = Bench::Seconds();
    double elapsed;
    do
    {
        Tessik::MD5::Compute(block, blockSize, code);
        blocks++;
        elapsed = Bench::Seconds() - start;
    } while (elapsed < duration);

    printf("figure: md5_engine_256k %.1f MB/s\n", (double) blockSize * blocks / 1e6 / elapsed);
    // Uses the digest so that the work cannot be dropped.
    printf("# last digest word %08x\n", code.mA);
    Tessik::Memory::Free(block);
    return 0;
}
