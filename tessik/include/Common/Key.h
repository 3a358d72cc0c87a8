// Key rules of the engine's keyed containers: how a key picks its bucket and
// how keys are ordered in sorted arrays.
//   - Number keys (integers, enumerations): the value is its own hash.
//   - Text keys (String, StringPtr, const _char*): their rules come with the
//     string class (Source/Common/Text/String.h), which specialises KeyTraits.
//   - Any other key must be a 16-byte digest: its first 32-bit word
//     (little-endian) is the hash, and digests are ordered byte by byte.
#pragma once

#include "Common/Pair.h"
#include "Common/TessikTypes.h"

#include <string.h>
#include <type_traits>

namespace Tessik
{

template <typename K>
class NumberKey
{
public:
    typedef K Lookup;

    static _dword Code(Lookup key) { return (_dword) key; }
    static int Compare(Lookup a, Lookup b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

template <typename K>
class DigestKey
{
public:
    static_assert(sizeof(K) == 16, "a key that is neither text nor a number must be a 16-byte digest");
    typedef const K& Lookup;

    static _dword Code(Lookup key)
    {
        _dword word;
        ::memcpy(&word, &key, sizeof(word));
        return word;
    }
    static int Compare(Lookup a, Lookup b) { return ::memcmp(&a, &b, sizeof(K)); }
};

// The rules for key type K: Lookup (the type a search takes), Code (the 32-bit
// hash) and Compare (negative, zero or positive).
template <typename K>
class KeyTraits
    : public std::conditional<std::is_integral<K>::value || std::is_enum<K>::value, NumberKey<K>, DigestKey<K>>::type
{
};

// The key of an array element: the element itself, or the first member of a Pair.
template <typename T>
class ElementKey
{
public:
    typedef T Type;

    static const T& Of(const T& element) { return element; }
};

template <typename A, typename B>
class ElementKey<Pair<A, B>>
{
public:
    typedef A Type;

    static const A& Of(const Pair<A, B>& element) { return element.mObject1; }
};

// The ascending order of array elements by their key. A sorted array can use
// any other order class with the same three members (Lookup, KeyOf, Compare).
template <typename T>
class ElementOrder
{
public:
    typedef typename ElementKey<T>::Type Key;
    typedef typename KeyTraits<Key>::Lookup Lookup;

    // The key of element, in the form a search takes.
    static Lookup KeyOf(const T& element) { return ElementKey<T>::Of(element); }
    // Negative, zero or positive as element's key is below, equal to or above key.
    static int Compare(const T& element, Lookup key) { return KeyTraits<Key>::Compare(KeyOf(element), key); }
};

}
