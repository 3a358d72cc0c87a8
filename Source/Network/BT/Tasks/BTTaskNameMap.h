// Tessik::BTTaskNameMap: the task manager's index of its tasks by product and
// file name, both lower-cased: per product a table of 36027 buckets from file
// name to task id. A product's table is made on first use and kept until the
// map ends. Each name maps to one task: the first one registered under it.
// Not thread-safe: the owner's lock (the network manager's) guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class BTTaskNameMap
{
public:
    enum
    {
        _BUCKET_NUMBER = 36027,
    };

    BTTaskNameMap() : mProducts(20, 10) {}
    // Frees every product's table.
    ~BTTaskNameMap();

    BTTaskNameMap(const BTTaskNameMap&) = delete;
    BTTaskNameMap& operator=(const BTTaskNameMap&) = delete;

    // Maps product and file (compared lower-cased) to id unless a task has
    // that name already; 1 when mapped.
    _bool Register(StringPtr product, StringPtr file, _dword id);
    // The task id of product and file, 0 when none.
    _dword Find(StringPtr product, StringPtr file) const;
    // The name of product and file leaves the map when it maps to id.
    void Unregister(StringPtr product, StringPtr file, _dword id);

private:
    // A product's name and its table of names.
    struct Product;

    static String Lowered(StringPtr text);
    Product* FindProduct(StringPtr product) const;

    Array<Product*> mProducts;
};

}
