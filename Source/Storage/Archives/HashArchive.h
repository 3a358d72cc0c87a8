// Tessik::HashArchive: the placeholder archive kind. It can be neither
// created nor opened: both names are empty and every operation finds nothing.
#pragma once

#include "Source/Storage/Archives/DataArchive.h"

namespace Tessik
{

class HashArchive : public DataArchive
{
public:
    _dword GetType() override;
    _dword GetResourceNumber() override;
    IDataStream* OpenResource(const _char* name) override;
    _bool WriteResource(const _char* name, const void* data, _dword size, const MD5Code* checksum,
                        volatile _dword* flag) override;
    _bool DeleteResource(const _char* name) override;
    _bool SearchResource(const _char* name, _dword* size, MD5Code* checksum) override;
    _dword EnumerateResource(EnumerateCallback callback, void* user1, void* user2, float* progress) override;
};

}
