// Tessik::PathMapList: whole-name substitutions {source, target}, in the order
// added, both kept lower-cased with "\" separators. Not thread-safe: the
// resource manager's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/Pair.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class PathMapList
{
public:
    void Clear();
    // Normalises both; an existing source gets the new target, else the pair
    // is appended.
    void Add(StringPtr source, StringPtr target);
    // Removes the first pair whose source equals the normalised source.
    void Remove(StringPtr source);
    _dword Number() const { return mMaps.Number(); }
    // The target of the first pair whose source equals the normalised name,
    // else name itself.
    const _char* Map(StringPtr name) const;

private:
    typedef Pair<String, String> Substitution; // {source, target}

    _dword Find(StringPtr normalised) const;

    Array<Substitution> mMaps;
};

}
