/*
 * Looks up shared files through a hash index whose values point at the elements of a list, which
 * owns them. Every path passes through Key first, so lookups ignore case. Both containers must
 * change together.
 */
#include "Network/BT/BTShareNames.h"

namespace Tessik
{

String BTShareNames::Key(StringPtr path)
{
    String key(path.Text());
    key.Lowercase();
    return key;
}

void BTShareNames::Add(StringPtr product, StringPtr path, const MD5Code& hash)
{
    const String key = Key(path);
    if (BTSharedName** known = mIndex.Find(key))
    {
        (*known)->mProduct = product;
        (*known)->mHash = hash;
        return;
    }
    BTSharedName name;
    name.mPath = key;
    name.mProduct = product;
    name.mHash = hash;
    // The index needs the address of the list's own element, not of the local copy, which ends
    // with this call.
    BTSharedName* stored = &*mNames.InsertTail(name);
    mIndex.Insert(stored->mPath, stored);
}

const BTSharedName* BTShareNames::Find(StringPtr path) const
{
    BTSharedName* const* found = mIndex.Find(Key(path));
    return found != _null ? *found : _null;
}

_bool BTShareNames::Remove(StringPtr path)
{
    const String key = Key(path);
    BTSharedName** found = mIndex.Find(key);
    if (found == _null)
        return _false;
    BTSharedName* name = *found;
    // The index entry goes before the element it points at; the list is then searched by address.
    mIndex.Remove(key);
    for (List<BTSharedName>::Iterator it = mNames.GetHead(); it.Valid(); ++it)
    {
        if (&*it == name)
        {
            mNames.Remove(it);
            break;
        }
    }
    return _true;
}

void BTShareNames::Clear()
{
    mIndex.Clear();
    mNames.Clear();
}

}
