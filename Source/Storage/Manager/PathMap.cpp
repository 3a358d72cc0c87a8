/*
 * Keeps name substitutions in a plain list that is searched from the front. Add, Remove and Map
 * normalise the incoming name first, because Find compares text exactly and would miss a name in
 * any other form.
 */
#include "Source/Storage/Manager/PathMap.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

void PathMapList::Clear()
{
    mMaps.Clear();
}

_dword PathMapList::Find(StringPtr normalised) const
{
    for (_dword index = 0; index < mMaps.Number(); index++)
        if (mMaps[index].mObject1 == normalised)
            return index;
    return Array<Substitution>::_INDEX_NONE;
}

void PathMapList::Add(StringPtr source, StringPtr target)
{
    const String from = ResourceName::Normalised(source);
    const _dword index = Find(from);
    if (index != Array<Substitution>::_INDEX_NONE)
    {
        mMaps[index].mObject2 = ResourceName::Normalised(target);
        return;
    }
    mMaps.Append(Substitution(from, ResourceName::Normalised(target)));
}

void PathMapList::Remove(StringPtr source)
{
    const _dword index = Find(ResourceName::Normalised(source));
    if (index != Array<Substitution>::_INDEX_NONE)
        mMaps.Remove(index);
}

const _char* PathMapList::Map(StringPtr name) const
{
    // With no pairs the name is handed back without the cost of normalising it.
    if (mMaps.Number() == 0)
        return name;
    const _dword index = Find(ResourceName::Normalised(name));
    // A miss returns the caller's own pointer, not the normalised text.
    return index != Array<Substitution>::_INDEX_NONE ? (const _char*) mMaps[index].mObject2 : (const _char*) name;
}

}
