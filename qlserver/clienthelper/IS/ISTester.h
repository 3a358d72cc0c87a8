// QLClientHelper1::ISTester: one ping job over a list of index-server
// addresses. Each distinct address (same IPv4 address and port) is pinged
// once through the lobby messaging processor; the owner's callback gets every
// address with its round trip: in milliseconds, -1 when the ping failed, -2
// while it is pending. A job of mode 1 reports at its first answer that is
// not a failure, or when all have answered; one of mode 0 when all have
// answered. The owner keeps the job and frees it once IsFinished. Runs on the
// thread that pumps the processor's session; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/ILog.h"

#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLClientHelper1
{

class ISTester
{
public:
    static constexpr _dword _NO_ANSWER = 0xFFFFFFFF;

    enum
    {
        _MODE_ALL = 0,
        _MODE_FIRST = 1,
        _PENDING = -2,
        _FAILED = -1,
    };

    // (owner, kind value, second value, count, addresses, round trips).
    typedef void (*Callback)(void* owner, _dword kind, _dword second, _dword count, const Tessik::Address* addresses,
                             const int* roundTrips);

    // A job that speaks through processor; server is the connected index
    // server (all zero when none), whose latency stands in for a ping of an
    // address that is connected already.
    ISTester(QLFC::QLIP::IQLIP* processor, const QLFC::QLUID& server);
    ~ISTester();

    ISTester(const ISTester&) = delete;
    ISTester& operator=(const ISTester&) = delete;

    // Starts the pings (once per job); a report may come before it returns.
    // log may be null.
    void Ping(_dword mode, _dword count, const Tessik::Address* addresses, Callback callback, void* owner,
              _dword kind, _dword second, QLFC::Utils::ILog* log);
    // The index of the smallest round trip among the answered addresses (the
    // later or the first of equal ones); _NO_ANSWER when none answered.
    static _dword FastestAnswer(_dword count, const int* roundTrips, _bool preferLater);
    // 1 once every address has answered and the last report is made.
    _bool IsFinished() const { return m_Answered == m_Addresses.Number() && !m_Starting; }

private:
    // What each ping's callback is handed: {job, index of its result, log}.
    struct PingContext
    {
        ISTester* m_pJob;
        _dword m_Index;
        QLFC::Utils::ILog* m_pLog;
    };

    // The processor's callback for one ping.
    static void OnPingDone(_dword value, _dword user, const QLFC::QLUID* qluid);
    void AddDistinct(const Tessik::Address& address);
    void StartPing(_dword index);
    void Record(_dword index, _dword value);
    void ReportIfDue(int roundTrip);
    void ReportWhenAllAnswered();
    void Report();

    QLFC::QLIP::IQLIP* m_pProcessor;
    QLFC::QLUID m_Server;
    _dword m_Mode;
    _dword m_Kind;
    _dword m_Second;
    _bool m_Reported;
    _bool m_Starting;
    _dword m_Answered;
    Callback m_Callback;
    void* m_pOwner;
    QLFC::Utils::ILog* m_pLog;
    Tessik::Array<Tessik::Address> m_Addresses;
    Tessik::Array<int> m_RoundTrips;
    PingContext* m_pContexts;
};

}
