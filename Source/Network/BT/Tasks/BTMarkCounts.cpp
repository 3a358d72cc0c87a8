#include "Source/Network/BT/Tasks/BTMarkCounts.h"

namespace Tessik
{

namespace
{

_dword LowBit(_dword value)
{
    return value & (0u - value);
}

}

// The new node covers the places from place + 1 - lowbit(place + 1) to
// place: those before it are counted already.
void BTMarkCounts::Append(_bool marked)
{
    const _dword place = mMarks.Number();
    const _dword covered = CountBefore(place) - CountBefore(place + 1 - LowBit(place + 1));
    mMarks.Append(marked ? 1 : 0);
    mCounts.Append(covered + (marked ? 1 : 0));
    if (marked)
        mMarkedNumber++;
}

void BTMarkCounts::Set(_dword place, _bool marked)
{
    if (place >= mMarks.Number() || IsMarked(place) == (marked != 0))
        return;
    mMarks[place] = marked ? 1 : 0;
    for (_dword node = place + 1; node <= mCounts.Number(); node += LowBit(node))
        mCounts[node - 1] = marked ? mCounts[node - 1] + 1 : mCounts[node - 1] - 1;
    mMarkedNumber = marked ? mMarkedNumber + 1 : mMarkedNumber - 1;
}

_dword BTMarkCounts::CountBefore(_dword place) const
{
    _dword count = 0;
    for (_dword node = place < mCounts.Number() ? place : mCounts.Number(); node > 0; node -= LowBit(node))
        count += mCounts[node - 1];
    return count;
}

// Down the tree from its widest node: a node that holds no more marks than
// the rank is passed over whole.
_dword BTMarkCounts::FindOfRank(_dword rank) const
{
    if (rank >= mMarkedNumber)
        return _NONE;
    const _dword number = mCounts.Number();
    _dword step = 1;
    while (step <= number / 2)
        step *= 2;
    _dword passed = 0;
    for (; step > 0; step /= 2)
    {
        if (passed + step <= number && mCounts[passed + step - 1] <= rank)
        {
            passed += step;
            rank -= mCounts[passed - 1];
        }
    }
    return passed;
}

_dword BTMarkCounts::FindFrom(_dword place) const
{
    return place < mMarks.Number() ? FindOfRank(CountBefore(place)) : _NONE;
}

void BTMarkCounts::RemoveAll()
{
    mMarks.RemoveAll();
    mCounts.RemoveAll();
    mMarkedNumber = 0;
}

}
