/*
 * Keeps a list of requests that wait for an answer and turns those whose deadline comes into
 * callbacks. Add puts an entry into the list; it leaves through TakeBySerial, Remove, RemoveLogins
 * or Check, and is freed once it is out. Check hands a due entry to Report, which picks the
 * callback by the entry's type. The user interface, log, framework and both function pointers are
 * set from outside and tested for null before use.
 */
#include "qlserver/clienthelper/Client/TimeOutManager.h"

#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IClientUI.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"

#include <new>

namespace QLClientHelper1
{

TimeOutManager::TimeOutManager()
    : m_UI(_null), m_LastCheck(0), m_Log(_null), m_Processor(_null), m_Framework(_null), m_CreateRoomOwner(_null),
      m_ReportCreate(_null), m_LinkOwner(_null), m_ReadLink(_null)
{
}

TimeOutManager::~TimeOutManager()
{
    // Frees directly instead of going through Report, so no callback runs during destruction.
    for (_dword i = 0; i < m_Entries.Number(); i++)
        FreeEntry(m_Entries[i]);
}

void TimeOutManager::SetCreateRoomOwner(void* owner, CreateTimeOutReport report)
{
    m_CreateRoomOwner = owner;
    m_ReportCreate = report;
}

// Entries keep the link they noted when added. One added without a reader holds _NO_LINK, so once
// a reader is set, its login counts as one of a link that is gone.
void TimeOutManager::SetLinkOwner(void* owner, CurrentLinkReader current)
{
    m_LinkOwner = owner;
    m_ReadLink = current;
}

void TimeOutManager::SetUI(IClientUI* ui)
{
    m_UI = ui;
}

void TimeOutManager::SetLog(QLFC::Utils::ILog* log)
{
    m_Log = log;
}

void TimeOutManager::SetProcessor(QLFC::QLIP::IQLIP* processor)
{
    m_Processor = processor;
}

void TimeOutManager::SetFramework(IClientFramework* framework)
{
    m_Framework = framework;
}

TimeOutManager::Entry* TimeOutManager::NewEntry(const void* request, _dword length, _dword serial, _dword type,
                                                _dword deadline) const
{
    Entry* entry = new (std::nothrow) Entry();
    if (entry == _null)
        return _null;
    const _bool copied = request != _null && length != 0;
    entry->m_Type = type;
    entry->m_Serial = serial;
    entry->m_Deadline = deadline;
    entry->m_Link = CurrentLink();
    // An entry can exist without a copy: a null or empty request or a failed allocation leaves a
    // null copy, length 0 and context 0, and the entry still times out by its type.
    entry->m_Copy = copied ? new (std::nothrow) _byte[length] : _null;
    entry->m_Length = entry->m_Copy != _null ? length : 0;
    if (entry->m_Copy != _null)
        Tessik::Memory::MemCpy(entry->m_Copy, request, length);
    entry->m_Context = 0;
    // The context fills bytes 4 to 7, so a copy of 8 bytes is the shortest that has one; with 7
    // bytes the context stays 0.
    if (entry->m_Length >= _CONTEXT_OFFSET + sizeof(_dword))
        Tessik::Memory::MemCpy(&entry->m_Context, entry->m_Copy + _CONTEXT_OFFSET, sizeof(_dword));
    return entry;
}

void TimeOutManager::FreeEntry(Entry* entry)
{
    delete[] entry->m_Copy;
    delete entry;
}

void TimeOutManager::Add(const void* request, _dword length, _dword serial, _dword type, _dword seconds)
{
    if (request == _null)
        Tessik::Trace::Assert(L"buffer", TESSIK_WIDEN(__FILE__), __LINE__);
    if (length == 0)
        Tessik::Trace::Assert(L"bufferlen", TESSIK_WIDEN(__FILE__), __LINE__);
    // Added at second 1000 with 60 seconds, an entry gets deadline 1060 and is due as soon as the
    // clock reads 1060.
    Entry* entry = NewEntry(request, length, serial, type, Tessik::Clock::GetCalendarSeconds() + seconds);
    if (entry != _null)
        m_Entries.Append(entry);
}

_dword TimeOutManager::IndexOf(_dword serial) const
{
    for (_dword i = 0; i < m_Entries.Number(); i++)
    {
        if (m_Entries[i]->m_Serial == serial)
            return i;
    }
    return Tessik::Array<Entry*>::_INDEX_NONE;
}

void TimeOutManager::Remove(_dword serial)
{
    const _dword index = IndexOf(serial);
    if (index == Tessik::Array<Entry*>::_INDEX_NONE)
        return;
    Entry* entry = m_Entries[index];
    m_Entries.Remove(index);
    FreeEntry(entry);
}

void TimeOutManager::RemoveLogins()
{
    // Walks from the end, so that a removal shifts no entry that is still to be looked at. The
    // index runs one above the slot because an unsigned count cannot drop below 0 to end the loop.
    for (_dword i = m_Entries.Number(); i > 0; i--)
    {
        Entry* entry = m_Entries[i - 1];
        if (entry->m_Type != _TYPE_LOGIN && entry->m_Type != _TYPE_MATCH_SESSION)
            continue;
        m_Entries.Remove(i - 1);
        FreeEntry(entry);
    }
}

_bool TimeOutManager::TakeBySerial(void* answer)
{
    _byte* context = static_cast<_byte*>(answer) + _CONTEXT_OFFSET;
    _dword serial = 0;
    Tessik::Memory::MemCpy(&serial, context, sizeof(serial));
    const _dword index = IndexOf(serial);
    if (index == Tessik::Array<Entry*>::_INDEX_NONE)
        return _false;
    // Must come before Remove, which frees the entry holding the context. A request with context 7
    // sent as serial 70000 has its answer arrive with 70000 and leave with 7.
    Tessik::Memory::MemCpy(context, &m_Entries[index]->m_Context, sizeof(_dword));
    Remove(serial);
    return _true;
}

// With deadlines 100, 105 and 100 at second 100, the first call reports the first entry, the
// second call the third entry, and the third call finds nothing and sets m_LastCheck to 100.
// Further calls in that second stop at the first test.
_bool TimeOutManager::Check()
{
    const _dword now = Tessik::Clock::GetCalendarSeconds();
    if (m_LastCheck >= now)
        return _false;
    for (_dword i = 0; i < m_Entries.Number(); i++)
    {
        Entry* entry = m_Entries[i];
        if (entry->m_Deadline > now)
            continue;
        // Out of the list before the report, so that a callback that calls Remove or RemoveLogins
        // cannot free the entry while Report still uses it.
        m_Entries.Remove(i);
        Report(*entry);
        FreeEntry(entry);
        return _true;
    }
    m_LastCheck = now;
    return _false;
}

void TimeOutManager::Report(const Entry& entry)
{
    switch (entry.m_Type)
    {
    case _TYPE_GAME_DATA:
        ReportGameData();
        break;
    case _TYPE_LOGIN:
        ReportSessionTimeOut(entry, L"[Timeout] OnCreateSessionResult");
        break;
    case _TYPE_MATCH_SESSION:
        ReportSessionTimeOut(entry, L"[Timeout] OnMMSCreateSessionResult");
        break;
    case _TYPE_BUY:
        ReportBuy();
        break;
    case _TYPE_SELL:
        ReportSell();
        break;
    case _TYPE_CREATE_ROOM:
        ReportCreateRoom(entry);
        break;
    default:
        break;
    }
}

_dword TimeOutManager::CurrentLink() const
{
    return m_ReadLink != _null ? m_ReadLink(m_LinkOwner) : _NO_LINK;
}

_bool TimeOutManager::WentOnCurrentLink(const Entry& entry) const
{
    if (m_ReadLink == _null)
        return _true;
    // The first test keeps a login noted without a link from matching when no link is up now
    // either, as both sides would be _NO_LINK.
    return entry.m_Link != _NO_LINK && entry.m_Link == CurrentLink();
}

// The session is lost with its login: off the index server first, then the
// login's result and the lost index-server connection. A login whose link
// has gone since leaves the link that is up alone: its result is all that
// is left to report.
void TimeOutManager::ReportSessionTimeOut(const Entry& entry, const _char* line)
{
    if (m_Log == _null)
        Tessik::Trace::Assert(L"mpLog", TESSIK_WIDEN(__FILE__), __LINE__);
    LogIfSet(line);
    // Worked out once, before Disconnect can take the link down; asked again afterwards, the
    // answer could differ and the lost connection would go unreported.
    const _bool current = WentOnCurrentLink(entry);
    if (current && m_Framework != _null)
        m_Framework->Disconnect();
    if (m_UI == _null)
        return;
    m_UI->OnCreateSessionResult(_RESULT_LOGIN_TIMEOUT);
    if (!current)
        return;
    const QLFC::QLUID none = {};
    m_UI->OnConnectISResult(0, none, _RESULT_LOGIN_TIMEOUT, L"", _null);
}

void TimeOutManager::ReportGameData()
{
    LogIfSet(L"[Timeout] OnDataResponse");
    if (m_UI != _null)
        m_UI->OnDataResponse(_RESULT_TIMEOUT, 0, 0, 0, 0, 0, 0, _null);
}

void TimeOutManager::ReportBuy()
{
    LogIfSet(L"[Timeout] OnBuyRes");
    // Lives only for the length of the call, so a receiver that wants the list later must copy it.
    const Tessik::Array<_dword> noItems;
    if (m_UI != _null)
        m_UI->OnBuyRes(_RESULT_TIMEOUT, &noItems);
}

void TimeOutManager::ReportSell()
{
    LogIfSet(L"[Timeout] OnSellRes");
    if (m_UI != _null)
        m_UI->OnSellRes(_RESULT_TIMEOUT, 0, 0);
}

void TimeOutManager::LogIfSet(const _char* line)
{
    // The line goes in as an argument, not as the format, so a percent sign in it would be printed
    // as it is.
    if (m_Log != _null)
        m_Log->Log(L"%s", line);
}

// The room as it was asked for, which the chat client that keeps it tells
// from the request's copy.
void TimeOutManager::ReportCreateRoom(const Entry& entry)
{
    // The copy still belongs to the entry, which Check frees after this returns, so the owner must
    // not keep the pointer.
    if (m_ReportCreate != _null)
        m_ReportCreate(m_CreateRoomOwner, entry.m_Context, entry.m_Copy, entry.m_Length);
}

}
