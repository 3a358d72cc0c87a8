/*
 * Turns each call into one line of text and appends it to the journal shared by the fakes, so that
 * a test can compare whole sequences of calls as strings. Numbers are written as they are, while
 * pointers and ids are reduced to fixed words, because their values would differ between runs.
 */
#include "tests/qlserver/Support/TimeOutFakes.h"

#include "Source/Common/Text/StringFormatter.h"

#include <stdarg.h>

namespace
{

std::wstring FormatV(const _char* format, va_list arguments)
{
    // The buffer holds 1024 characters, which bounds the text of one entry; the "log " prefix is
    // added afterwards and does not count.
    _char line[1024];
    Tessik::StringFormatter::FormatBufferV(line, 1024, format, arguments);
    return line;
}

std::wstring Format(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::wstring line = FormatV(format, arguments);
    va_end(arguments);
    return line;
}

}

void JournalUI::OnCreateSessionResult(_dword result)
{
    mJournal.push_back(Format(L"OnCreateSessionResult %u", result));
}

void JournalUI::OnConnectISResult(_dword connected, QLFC::QLUID server, _dword code, const _char* description,
                                  const Tessik::Array<QLClientHelper1::ISEntry>* servers)
{
    // A null description is replaced before it reaches %s. A failed call may thus read:
    // OnConnectISResult 0 no-server 5 "(null)" no-list.
    mJournal.push_back(Format(L"OnConnectISResult %u %s %u \"%s\" %s", connected,
                              QLFC::IsQLUIDEmpty(server) ? L"no-server" : L"server", code,
                              description != _null ? description : L"(null)", servers == _null ? L"no-list" : L"list"));
}

void JournalUI::OnCreateRoomResult(_dword context, _dword result, const void*)
{
    mJournal.push_back(Format(L"OnCreateRoomResult %u %u", context, result));
}

void JournalUI::OnDataResponse(_dword result, _dword service, _dword value1, _dword value2, _dword value3,
                               _dword value4, _dword length, const void* payload)
{
    // Only the presence of the payload is written, not its bytes; the length is the last number.
    mJournal.push_back(Format(L"OnDataResponse %u %u %u %u %u %u %u %s", result, service, value1, value2, value3,
                              value4, length, payload == _null ? L"null" : L"data"));
}

void JournalUI::OnSellRes(_dword result, _dword value, _dword context)
{
    mJournal.push_back(Format(L"OnSellRes %u %u %u", result, value, context));
}

void JournalUI::OnBuyRes(_dword result, const Tessik::Array<_dword>* failedIDs)
{
    // Null is tested before Number() is called on the array. This keeps three cases apart: no
    // array, an empty one and one with ids.
    mJournal.push_back(Format(L"OnBuyRes %u %s", result,
                              failedIDs == _null ? L"(null)" : (failedIDs->Number() == 0 ? L"none" : L"some")));
}

void JournalLog::Log(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The line is complete before va_end, after which the arguments may no longer be read.
    mJournal.push_back(L"log " + FormatV(format, arguments));
    va_end(arguments);
}
