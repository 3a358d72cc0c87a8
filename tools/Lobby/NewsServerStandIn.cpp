// NewsServerStandIn: the one news text, its three parts each with its NUL,
// dated on a fixed day.
#include "tools/Lobby/NewsServerStandIn.h"

#include <cstring>

namespace LobbyStandIn
{

namespace
{

enum : _dword
{
    _SERVER_ID = (17u << 16) | 1,
    _OP_QUERY = 1,
    _OP_ANSWER = 2,
    _QUERY_SIZE = 10,
};

// Copied as 16 raw bytes to offset 14 of the answer, so it must stay eight words: the text's size
// follows directly at 30.
const _word _DATE[8] = { 2026, 12, 4, 24, 18, 0, 0, 0 };

}

const wchar_t* const NewsServerStandIn::sParts[3] = { L"Velkor news", L"The lobby is open", L"Have a good game" };

QLFC::QLUID NewsServerStandIn::ServerQLUID()
{
    return StandInServerQLUID(_SERVER_ID);
}

QLClientHelper1::ServerRecord NewsServerStandIn::ServerRecordOf()
{
    return UsableServerRecord(ServerQLUID(), _SERVER_TYPE);
}

bool NewsServerStandIn::Serves(const QLFC::QLUID& target)
{
    return target.m_Field2 == _SERVER_ID;
}

Bytes NewsServerStandIn::Answer(const Bytes& request)
{
    // The size is tested first, so an empty request is never indexed and the copies from offsets 4
    // and 8 stay inside the ten bytes.
    if (request.size() != _QUERY_SIZE || (_byte) request[0] != _OP_QUERY)
        return Bytes();
    Bytes text;
    for (const wchar_t* part : sParts)
    {
        // Each character becomes two bytes, low byte first. The three parts have 11, 17 and 16
        // characters; with their NULs the text takes 94 bytes.
        for (const wchar_t* c = part; *c != 0; c++)
            text.append({ (char) (*c & 0xFF), (char) (*c >> 8) });
        text.append(2, '\0');
    }
    // The 34 fixed bytes start as zeros, which leaves offsets 2 and 3 at 0; with the text the
    // answer is 128 bytes long.
    Bytes answer(34, '\0');
    answer[0] = (char) _OP_ANSWER;
    answer[1] = 1;
    std::memcpy(&answer[4], request.data() + 4, 4);
    const _dword result = _RESULT_NEWS;
    std::memcpy(&answer[8], &result, 4);
    std::memcpy(&answer[12], request.data() + 8, 2);
    std::memcpy(&answer[14], _DATE, sizeof(_DATE));
    const _dword size = (_dword) text.size();
    std::memcpy(&answer[30], &size, 4);
    return answer + text;
}

}
