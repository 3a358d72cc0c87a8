/*
 * Each product owns a list of its names and an index of pointers into that list, keyed by the
 * lower-cased path. Adding and removing change both together, while lookups go through the index
 * alone. A product's entry is created with its first name and deleted with its last. A returned
 * entry is therefore good only until its name is removed or everything is cleared.
 */
#include "Source/Network/BT/Uploads/BTShareNames.h"

namespace Tessik
{

// Only case is evened out; "a\b" and "a/b" remain two different keys.
String BTShareNames::Key(StringPtr path)
{
    String key(path.Text());
    key.Lowercase();
    return key;
}

BTShareNames::ProductNames* BTShareNames::FindProduct(StringPtr product) const
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        if (mProducts[i]->mProduct.EqualsNoCase(product))
            return mProducts[i];
    return _null;
}

void BTShareNames::Add(StringPtr product, StringPtr path, const MD5Code& hash)
{
    const String key = Key(path);
    ProductNames* names = FindProduct(product);
    if (names == _null)
    {
        names = new ProductNames();
        names->mProduct = product;
        mProducts.Append(names);
    }
    else if (BTSharedName** known = names->mIndex.Find(key))
    {
        (*known)->mHash = hash;
        // The existing entry is updated in place, so pointers to it stay good and the list gains
        // no duplicate.
        return;
    }
    BTSharedName name;
    name.mPath = key;
    // Taken from the product's entry, not the argument: after "Game", a file added under "GAME"
    // also records "Game".
    name.mProduct = names->mProduct;
    name.mHash = hash;
    // The index must point at the copy inside the list, since the local one ends with this call.
    BTSharedName* stored = &*names->mNames.InsertTail(name);
    names->mIndex.Insert(stored->mPath, stored);
}

const BTSharedName* BTShareNames::Find(StringPtr product, StringPtr path) const
{
    const ProductNames* names = FindProduct(product);
    BTSharedName* const* found = names != _null ? names->mIndex.Find(Key(path)) : _null;
    return found != _null ? *found : _null;
}

// Products are tried in the order of their entries, so the one added earliest wins.
const BTSharedName* BTShareNames::FindInAnyProduct(StringPtr path) const
{
    const String key = Key(path);
    for (_dword i = 0; i < mProducts.Number(); i++)
        if (BTSharedName* const* found = mProducts[i]->mIndex.Find(key))
            return *found;
    return _null;
}

// A product whose last name left is removed with it.
_bool BTShareNames::Remove(StringPtr product, StringPtr path)
{
    ProductNames* names = FindProduct(product);
    const String key = Key(path);
    BTSharedName** found = names != _null ? names->mIndex.Find(key) : _null;
    if (found == _null)
        return _false;
    // The pointer is copied out before the index entry that found refers to is removed; the list
    // search below still needs it.
    BTSharedName* name = *found;
    names->mIndex.Remove(key);
    for (List<BTSharedName>::Iterator it = names->mNames.GetHead(); it.Valid(); ++it)
    {
        if (&*it == name)
        {
            names->mNames.Remove(it);
            break;
        }
    }
    if (names->mNames.Number() == 0)
    {
        for (_dword i = 0; i < mProducts.Number(); i++)
        {
            if (mProducts[i] == names)
            {
                mProducts.Remove(i);
                break;
            }
        }
        delete names;
    }
    return _true;
}

_dword BTShareNames::Number() const
{
    _dword number = 0;
    for (_dword i = 0; i < mProducts.Number(); i++)
        number += mProducts[i]->mNames.Number();
    return number;
}

void BTShareNames::Clear()
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        delete mProducts[i];
    // Drops the pointers just deleted, so that the destructor can clear the table again.
    mProducts.RemoveAll();
}

}
