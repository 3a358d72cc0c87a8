/*
 * Looks a task id up in two steps: a walk over the products, then a hash lookup in that product's
 * own table. Names are lower-cased on the way in and on each lookup, so both sides always compare
 * in the same form. Only registering creates a product's entry; finding and unregistering leave an
 * unknown product alone.
 */
#include "Source/Network/BT/Tasks/BTTaskNameMap.h"

#include "Common/Hash.h"

namespace Tessik
{

struct BTTaskNameMap::Product
{
    String mName;
    Hash<String, _dword> mNames;

    explicit Product(const String& name) : mName(name), mNames(_BUCKET_NUMBER) {}
};

BTTaskNameMap::~BTTaskNameMap()
{
    for (_dword i = 0; i < mProducts.Number(); i++)
        delete mProducts[i];
}

String BTTaskNameMap::Lowered(StringPtr text)
{
    String lowered(text.Text());
    lowered.Lowercase();
    return lowered;
}

BTTaskNameMap::Product* BTTaskNameMap::FindProduct(StringPtr product) const
{
    const String name = Lowered(product);
    for (_dword i = 0; i < mProducts.Number(); i++)
        if (mProducts[i]->mName == name.Text())
            return mProducts[i];
    return _null;
}

_bool BTTaskNameMap::Register(StringPtr product, StringPtr file, _dword id)
{
    Product* entry = FindProduct(product);
    if (entry == _null)
    {
        entry = new Product(Lowered(product));
        mProducts.Append(entry);
    }
    const String key = Lowered(file);
    if (entry->mNames.Find(key).Valid())
        return _false;
    entry->mNames.Insert(key, id);
    return _true;
}

_dword BTTaskNameMap::Find(StringPtr product, StringPtr file) const
{
    const Product* entry = FindProduct(product);
    if (entry == _null)
        return 0;
    const Hash<String, _dword>::Iterator found = entry->mNames.Find(Lowered(file));
    return found.Valid() ? *found : 0;
}

void BTTaskNameMap::Unregister(StringPtr product, StringPtr file, _dword id)
{
    Product* entry = FindProduct(product);
    if (entry == _null)
        return;
    Hash<String, _dword>::Iterator found = entry->mNames.Find(Lowered(file));
    // Two tasks may share a name. If 5 is mapped and 9 was refused, releasing 9 must leave 5's
    // entry in place, so the id is compared first.
    if (found.Valid() && *found == id)
        entry->mNames.Remove(found);
}

}
