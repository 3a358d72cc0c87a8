// ISTester: starting the pings of a job, recording their answers and
// reporting to the owner.
#include "qlserver/clienthelper/IS/ISTester.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Utils/NullLog.h"

namespace QLClientHelper1
{

namespace
{

// Pings a set of addresses once per tester and hands the round-trip times to the owner's callback.
// Ping stores the job, drops repeated addresses and starts one ping for each that is left;
// OnPingDone finds its way back through a PingContext, and Record files the time and counts the
// answer. ReportIfDue then decides by mode whether to report at a first success or once all have
// answered. m_Addresses, m_RoundTrips and m_pContexts share one index and must stay in step.
Tessik::Address WithType(const Tessik::Address& address, _word type)
{
    Tessik::Address typed = address;
    typed.mType = type;
    return typed;
}

}

ISTester::ISTester(QLFC::QLIP::IQLIP* processor, const QLFC::QLUID& server)
    : m_pProcessor(processor), m_Server(server), m_Mode(_MODE_ALL), m_Kind(0), m_Second(0), m_Reported(_false),
      m_Starting(_false), m_Answered(0), m_Callback(_null), m_pOwner(_null), m_pLog(_null), m_Addresses(),
      m_RoundTrips(), m_pContexts(_null)
{
}

ISTester::~ISTester()
{
    // Pings in progress carry pointers to these contexts, and the contexts point to the tester, so
    // it must outlive any answer still to come.
    delete[] m_pContexts;
}

void ISTester::Ping(_dword mode, _dword count, const Tessik::Address* addresses, Callback callback, void* owner,
                    _dword kind, _dword second, QLFC::Utils::ILog* log)
{
    // The contexts double as the mark of a used tester: a second call returns without starting
    // anything and without calling its callback.
    if (m_pContexts != _null)
        return;
    m_Mode = mode;
    m_Callback = callback;
    m_pOwner = owner;
    m_Kind = kind;
    m_Second = second;
    m_pLog = log;
    for (_dword i = 0; i < count; i++)
        AddDistinct(addresses[i]);
    // Allocated once at full size before the first ping, because the processor is given the
    // addresses of single elements. The extra element keeps the array from being empty when there
    // are no addresses.
    m_pContexts = new PingContext[m_Addresses.Number() + 1];
    m_Starting = _true;
    for (_dword i = 0; i < m_Addresses.Number(); i++)
        StartPing(i);
    m_Starting = _false;
    // Without addresses no answer will ever trigger the report, so it is made here with a count of
    // 0.
    if (m_Addresses.Number() == 0)
        ReportWhenAllAnswered();
}

void ISTester::AddDistinct(const Tessik::Address& address)
{
    // The address type is not compared, since StartPing tries each address as both TCP and UDP
    // anyway.
    for (_dword i = 0; i < m_Addresses.Number(); i++)
        if (m_Addresses[i].mIP == address.mIP && m_Addresses[i].mPort == address.mPort)
            return;
    m_Addresses.Append(address);
    m_RoundTrips.Append(_PENDING);
}

// A ping that the processor cannot even start, and does not answer, counts
// as failed, so that the job still ends.
void ISTester::StartPing(_dword index)
{
    PingContext& context = m_pContexts[index];
    context.m_pJob = this;
    context.m_Index = index;
    context.m_pLog = m_pLog;
    const Tessik::Address& address = m_Addresses[index];
    QLFC::Utils::LogOrNull(m_pLog).Log(L"[ISTester] Ping: %s", Tessik::AddressText::WithScheme(address).Text());
    const Tessik::Address tcp = WithType(address, Tessik::Address::_TYPE_TCP);
    const Tessik::Address udp = WithType(address, Tessik::Address::_TYPE_UDP);
    // If OnPingDone runs inside this call, it finds the context already filled, and the pending
    // test below then leaves its answer alone.
    const _bool started = m_pProcessor->ConnectWithCallback(tcp, OnPingDone, (_dword) &context,
                                                            QLFC::QLIP::QLIP_CONNECT_PING, &udp);
    if (!started && m_RoundTrips[index] == _PENDING)
        Record(index, (_dword) _FAILED);
}

void ISTester::OnPingDone(_dword value, _dword user, const QLFC::QLUID*)
{
    const PingContext* context = reinterpret_cast<const PingContext*>(user);
    context->m_pJob->Record(context->m_Index, value);
}

void ISTester::Record(_dword index, _dword value)
{
    // Only the first answer for an address counts. A second one would push m_Answered past the
    // number of addresses, and ReportWhenAllAnswered tests for equality.
    if (m_RoundTrips[index] != _PENDING)
        return;
    int roundTrip = (int) value;
    // This value says that a connection already exists and is not a time, so the latency to
    // m_Server is stored instead. The log line below still shows the raw value.
    if (value == (_dword) QLFC::QLIP::E_QLIP_CONNECT_EXIST)
        roundTrip = m_pProcessor->GetLatencyOf(m_Server);
    m_RoundTrips[index] = roundTrip;
    m_Answered++;
    QLFC::Utils::LogOrNull(m_pLog).Log(L"[ISTester] On Ping Done: %s %d",
                                       Tessik::AddressText::WithScheme(m_Addresses[index]).Text(), (int) value);
    ReportIfDue(roundTrip);
}

void ISTester::ReportIfDue(int roundTrip)
{
    if (m_Mode == _MODE_FIRST && roundTrip != _FAILED)
    {
        if (!m_Reported)
            Report();
        return;
    }
    // In first-answer mode a failure also comes here, so a job whose pings all fail still reports.
    ReportWhenAllAnswered();
}

// Once all have answered: the report, unless a job that reported at its
// first answer asked for no second one (second values 3, 5 and 7).
void ISTester::ReportWhenAllAnswered()
{
    if (m_Answered != m_Addresses.Number())
        return;
    if (m_Reported && (m_Second == 3 || m_Second == 5 || m_Second == 7))
        return;
    Report();
}

// Returns an index and not a time, passing over negative entries. For -1, 30, 20, 20 it gives 2,
// or 3 with preferLater; if all are negative it gives _NO_ANSWER.
_dword ISTester::FastestAnswer(_dword count, const int* roundTrips, _bool preferLater)
{
    _dword best = _NO_ANSWER;
    for (_dword i = 0; i < count; i++)
    {
        if (roundTrips[i] < 0)
            continue;
        if (best == _NO_ANSWER || roundTrips[i] < roundTrips[best] ||
            (preferLater && roundTrips[i] == roundTrips[best]))
            best = i;
    }
    return best;
}

void ISTester::Report()
{
    // Set before the callback, so an answer recorded while it runs does not count as the first
    // again.
    m_Reported = _true;
    const _dword count = m_Addresses.Number();
    // Both arrays belong to the tester and run in parallel; they are null when the count is 0. A
    // report at the first success can still hold _PENDING for addresses that have not answered.
    m_Callback(m_pOwner, m_Kind, m_Second, count, count != 0 ? &m_Addresses[0] : _null,
               count != 0 ? &m_RoundTrips[0] : _null);
}

}
