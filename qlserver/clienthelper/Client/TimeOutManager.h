// QLClientHelper1::TimeOutManager: the lobby requests that must be answered.
// A client registers such a request under its request serial (Add); the
// answer takes the entry back and gets the caller's context (TakeBySerial);
// when no answer comes by the deadline, Check reports a time-out result to
// the user interface in place of the answer, one request per call. A login
// remembers the index-server link it went on: when that link is gone by its
// deadline, only the login's result is reported, since the link's loss was
// reported when it went and the link that is up now is not the login's. Time
// is counted in whole seconds of the engine's calendar clock. Everything runs
// on the thread that pumps the framework; nothing is locked.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Utils/ILog.h"

namespace QLFC
{
namespace QLIP
{
class IQLIP;
}
}

namespace QLClientHelper1
{

class IClientFramework;
class IClientUI;

class TimeOutManager
{
public:
    // The kind of a timed request, which picks the report of its time-out.
    // Requests of any other kind go silently.
    enum
    {
        _TYPE_GAME_DATA = 1,
        _TYPE_LOGIN = 4,
        _TYPE_QUIET = 5,
        _TYPE_CREATE_ROOM = 6,
        _TYPE_BUY = 7,
        _TYPE_SELL = 8,
        _TYPE_MATCH_SESSION = 9,
        _TYPE_GUILD_DATA = 10,
    };
    // The results that time-outs report: the lobby's time-out, and the
    // account service's login time-out.
    static constexpr _dword _RESULT_TIMEOUT = 30001;
    static constexpr _dword _RESULT_LOGIN_TIMEOUT = 104065;
    // A service message starts with a header {op, version, 0, context}.
    static constexpr _dword _CONTEXT_OFFSET = 4;
    // The identity of no index-server link.
    static constexpr _dword _NO_LINK = 0;

    // No entries; nothing checked yet; no user interface, log, processor or
    // framework.
    TimeOutManager();
    // Frees every entry and its copy.
    ~TimeOutManager();

    TimeOutManager(const TimeOutManager&) = delete;
    TimeOutManager& operator=(const TimeOutManager&) = delete;

    // Borrowed: the owner keeps each alive while it is set; null unsets it.
    // Without a user interface time-outs are reported to nobody; without a
    // framework a login time-out disconnects nothing.
    void SetUI(IClientUI* ui);
    void SetLog(QLFC::Utils::ILog* log);
    void SetProcessor(QLFC::QLIP::IQLIP* processor);
    void SetFramework(IClientFramework* framework);
    // Who keeps the rooms being created: at a create's time-out, report is
    // handed the handle that the request carried and the request as it was
    // registered (length bytes, none without a copy); it tells the user of a
    // create that is still pending and forgets it. Without an owner the
    // time-out is reported to nobody.
    typedef void (*CreateTimeOutReport)(void* owner, _dword handle, const _byte* request, _dword length);
    void SetCreateRoomOwner(void* owner, CreateTimeOutReport report);
    // Who knows the index-server link that requests go on: current gives the
    // identity of the link that is up (one that no later link shares), or
    // _NO_LINK. Without it every login counts as one of the link that is up.
    typedef _dword (*CurrentLinkReader)(void* owner);
    void SetLinkOwner(void* owner, CurrentLinkReader current);

    // Registers request (a service message of length bytes, copied, its
    // context read at the copy, the current link noted) as serial, of type,
    // due seconds from now. The caller writes serial into the request's
    // context afterwards. A null request asserts "buffer", a length of 0
    // "bufferlen"; the request is registered all the same, without a copy.
    void Add(const void* request, _dword length, _dword serial, _dword type, _dword seconds);
    // Drops the first entry of serial and its copy; nothing when none.
    void Remove(_dword serial);
    // Drops every login entry (the account login's and the match-server
    // session's): a session that is up ends them all, so that an earlier
    // login left unanswered cannot time out and disconnect it.
    void RemoveLogins();
    // answer: a service message of at least its header. When an entry's
    // serial equals the answer's context, the answer's context becomes the
    // caller's context of the request, the entry goes and 1 is returned;
    // otherwise 0 and the answer is left as it is.
    _bool TakeBySerial(void* answer);
    // At most once per calendar second while nothing is due: reports and drops
    // the first entry (in registration order) whose deadline has come and
    // returns 1, so that the next call looks again at once; 0 when nothing
    // was due. A clock set back delays checks until it passes the second of
    // the last complete check again. A login of the link that is up
    // disconnects the framework and reports its result and the lost
    // index-server connection; a login of a link that is gone (or of none)
    // reports its result alone.
    _bool Check();

private:
    struct Entry
    {
        _dword m_Type;
        _dword m_Serial;
        _dword m_Context;
        _dword m_Deadline;
        _dword m_Length;
        _byte* m_Copy;
        _dword m_Link;
    };

    Entry* NewEntry(const void* request, _dword length, _dword serial, _dword type, _dword deadline) const;
    static void FreeEntry(Entry* entry);
    _dword IndexOf(_dword serial) const;
    void Report(const Entry& entry);
    _dword CurrentLink() const;
    _bool WentOnCurrentLink(const Entry& entry) const;
    void ReportSessionTimeOut(const Entry& entry, const _char* line);
    void ReportGameData();
    void ReportBuy();
    void ReportSell();
    void ReportCreateRoom(const Entry& entry);
    void LogIfSet(const _char* line);

    IClientUI* m_UI;
    Tessik::Array<Entry*> m_Entries;
    _dword m_LastCheck;
    QLFC::Utils::ILog* m_Log;
    QLFC::QLIP::IQLIP* m_Processor;
    IClientFramework* m_Framework;
    void* m_CreateRoomOwner;
    CreateTimeOutReport m_ReportCreate;
    void* m_LinkOwner;
    CurrentLinkReader m_ReadLink;
};

}
