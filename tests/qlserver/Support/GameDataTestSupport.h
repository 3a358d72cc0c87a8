// Test support of the game-data, guild and directory clients' tests: their
// callbacks recorded as one line each, for example
// "Data result=0 service=13 values=1,2,3,4 payload=7,8,".
#pragma once

#include "qlserver/clienthelper/Faces/IClientUI.h"

#include <string>
#include <vector>

class DataUI : public QLClientHelper1::IClientUI
{
public:
    void OnDataResponse(_dword result, _dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                        _dword length, const void* payload) override;
    void OnGLSDataResponse(_dword result, _dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                           _dword length, const void* payload) override;
    void OnGetVKDSResult(_dword result, const QLFC::QLUID* server) override;
    void OnGetGLSResult(_dword found, const QLFC::QLUID* server) override;

    std::vector<std::wstring> mEvents;
};
