/*
 * Answers every archive operation with a fixed empty result, 0 or null, without looking at its
 * arguments; a flag passed to WriteResource is not set, and an enumeration calls nobody back.
 */
#include "Source/Storage/Archives/HashArchive.h"

namespace Tessik
{

_dword HashArchive::GetType()
{
    return _TYPE_HASH;
}

_dword HashArchive::GetResourceNumber()
{
    return 0;
}

IDataStream* HashArchive::OpenResource(const _char*)
{
    return _null;
}

_bool HashArchive::WriteResource(const _char*, const void*, _dword, const MD5Code*, volatile _dword*)
{
    return _false;
}

_bool HashArchive::DeleteResource(const _char*)
{
    return _false;
}

_bool HashArchive::SearchResource(const _char*, _dword*, MD5Code*)
{
    return _false;
}

_dword HashArchive::EnumerateResource(EnumerateCallback, void*, void*, float*)
{
    return 0;
}

}
