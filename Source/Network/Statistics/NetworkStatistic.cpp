/*
 * Counts network operations, sockets and traffic in one flat block of words and writes them to the
 * trace as a report. Posting an operation raises two gauges, that of its type and that of all
 * types, and finishing it lowers the same two, so both calls have to pass the same type. Reset has
 * to run before the first count, since the block has no constructor.
 */
#include "Source/Network/Statistics/NetworkStatistic.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

// The peak is updated with each raise, so it never falls behind mUsed: 2 in use with a peak of 2
// becomes 3 and 3, and a later Lower gives 2 and 3.
void Raise(NetworkStatistic::Gauge& gauge)
{
    gauge.mUsed++;
    if (gauge.mUsed > gauge.mMaximal)
        gauge.mMaximal = gauge.mUsed;
}

void Lower(NetworkStatistic::Gauge& gauge)
{
    // mUsed is unsigned, so lowering it from 0 would wrap to a huge value.
    if (gauge.mUsed > 0)
        gauge.mUsed--;
}

_bool IsOperationType(_dword type)
{
    // A type that passes is also a valid index into mOperations; 0 is refused because it is the
    // gauge of all types, not a type.
    return type > NetworkStatistic::_OPERATION_ALL && type < NetworkStatistic::_OPERATION_TYPES;
}

// part / whole in percent; 0 when whole is 0.
double Percent(_dword part, _dword whole)
{
    return whole == 0 ? 0.0 : (double) part / (double) whole * 100.0;
}

// format has to take a string first and an unsigned number second, in the order of the arguments
// below.
void PrintTraffic(const _char* format, const NetworkStatistic::Traffic& traffic)
{
    _char bytes[StringFormatter::_SMALL_BUFFER_SIZE];
    Trace::Print(format, (const _char*) StringFormatter::FormatBytesToBuffer(bytes, traffic.mBytes), traffic.mNumber);
}

}

void NetworkStatistic::Reset()
{
    // Clearing by bytes works only while the struct holds plain words, without virtual methods or
    // owning members.
    Memory::MemSet(this, 0, sizeof(*this));
    mDuration = 1;
}

void NetworkStatistic::CountOperationPosted(_dword type)
{
    if (!IsOperationType(type))
        return;
    Raise(mOperations[_OPERATION_ALL]);
    Raise(mOperations[type]);
}

void NetworkStatistic::CountOperationFinished(_dword type)
{
    // A finish without its start (never posted) leaves every gauge as it is.
    if (!IsOperationType(type) || mOperations[type].mUsed == 0)
        return;
    // Posting raised both gauges together, so a type gauge above 0 means the common one has
    // something to lower too.
    Lower(mOperations[_OPERATION_ALL]);
    Lower(mOperations[type]);
}

void NetworkStatistic::CountSocketCreated()
{
    mTotalSocketUsed++;
    mCurrentSocketUsed++;
    if (mCurrentSocketUsed > mMaxSocketUsed)
        mMaxSocketUsed = mCurrentSocketUsed;
}

void NetworkStatistic::CountTraffic(Traffic& traffic, _dword bytes)
{
    traffic.mNumber++;
    // The sum is a 32-bit word and starts again from 0 after 4 GiB.
    traffic.mBytes += bytes;
}

void NetworkStatistic::Print() const
{
    _char duration[StringFormatter::_SMALL_BUFFER_SIZE];
    Trace::Print(L"[NK] Network Statistic\r\n");
    Trace::Print(L"  Total Duration : %s\r\n", (const _char*) StringFormatter::FormatTimeToBuffer(duration, mDuration));
    // Indexes 1 to 6 are the operation type codes, so the order of these lines is tied to those
    // codes.
    Trace::Print(L"  Maximal TCP Accept Operation : %u\r\n", mOperations[1].mMaximal);
    Trace::Print(L"  Maximal TCP Connect Operation : %u\r\n", mOperations[2].mMaximal);
    Trace::Print(L"  Maximal TCP Send Operation : %u\r\n", mOperations[3].mMaximal);
    Trace::Print(L"  Maximal TCP Receive Operation : %u\r\n", mOperations[4].mMaximal);
    Trace::Print(L"  Maximal UDP Send Operation : %u\r\n", mOperations[5].mMaximal);
    Trace::Print(L"  Maximal UDP Receive Operation : %u\r\n", mOperations[6].mMaximal);
    Trace::Print(L"  Total Socket Used : %u\r\n", mTotalSocketUsed);
    Trace::Print(L"  Maximal Socket Used : %u\r\n", mMaxSocketUsed);
    Trace::Print(L"  Total Connection Used : %u\r\n", mTotalConnectionUsed);
    Trace::Print(L"  Maximal Connection Used : %u\r\n", mMaxConnectionUsed);
    PrintTraffic(L"  Total TCP Send : %s (%u Time)\r\n", mTCPSend);
    PrintTraffic(L"  Total TCP Receive : %s (%u Time)\r\n", mTCPReceive);
    PrintTraffic(L"  Total UDP Send : %s (%u Time)\r\n", mUDPSend);
    PrintTraffic(L"  Total UDP Resend : %s (%u Time)\r\n", mUDPResend);
    PrintTraffic(L"  Total UDP Receive : %s (%u Time)\r\n", mUDPReceive);
    // Without resent bytes the rate is left out. With 50 bytes resent and 1000 sent, the first
    // figure is 5.0%.
    if (mUDPResend.mBytes > 0)
        Trace::Print(L"  UDP Resent Rate (Bytes/Time) : %3.1f%% / %3.1f%% \r\n",
                     Percent(mUDPResend.mBytes, mUDPSend.mBytes), Percent(mUDPResend.mNumber, mUDPSend.mNumber));
    Trace::Print(L"  Received Packets In Order (UDP) : %u\r\n", mUDPInOrder);
    Trace::Print(L"  Received Packets In Disorder (UDP) : %u\r\n", mUDPInDisorder);
    Trace::Print(L"  Received Packets Droped (UDP) : %u\r\n", mUDPDropped);
}

}
