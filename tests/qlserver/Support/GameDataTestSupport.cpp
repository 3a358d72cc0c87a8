/*
 * Turns each callback into one line appended to mEvents, so a test can compare a whole answer as a
 * string. Data and guild answers share one formatter and differ only in their first word.
 */
#include "tests/qlserver/Support/GameDataTestSupport.h"

namespace
{

std::wstring N(_dword value)
{
    return std::to_wstring(value);
}

std::wstring Answer(_dword result, _dword service, _dword value1, _dword value2, _dword value3, _dword value4,
                    _dword length, const void* payload)
{
    std::wstring text = L"result=" + N(result) + L" service=" + N(service) + L" values=" + N(value1) + L"," +
                        N(value2) + L"," + N(value3) + L"," + N(value4) + L" payload=";
    // Bytes print as decimals, each followed by a comma, so 7 and 8 give "7,8,". With length 0 the
    // payload is not read and may be null.
    for (_dword i = 0; i < length; i++)
        text += N(static_cast<const _byte*>(payload)[i]) + L",";
    return text;
}

}

void DataUI::OnDataResponse(_dword result, _dword service, _dword value1, _dword value2, _dword value3,
                            _dword value4, _dword length, const void* payload)
{
    mEvents.push_back(L"Data " + Answer(result, service, value1, value2, value3, value4, length, payload));
}

void DataUI::OnGLSDataResponse(_dword result, _dword service, _dword value1, _dword value2, _dword value3,
                               _dword value4, _dword length, const void* payload)
{
    mEvents.push_back(L"Guild " + Answer(result, service, value1, value2, value3, value4, length, payload));
}

void DataUI::OnGetVKDSResult(_dword result, const QLFC::QLUID* server)
{
    // The server is read whatever the result is, so it must not be null even for a failure.
    mEvents.push_back(L"VKDS result=" + N(result) + L" server=" + N(server->m_Field2));
}

void DataUI::OnGetGLSResult(_dword found, const QLFC::QLUID* server)
{
    mEvents.push_back(L"GLS found=" + N(found) + L" server=" + N(server->m_Field2));
}
