// Where a swarm's time goes: each process of a run reports the system calls
// its network layer made (completed sends and receives of both transports,
// with their bytes, and the bytes received over TCP, which tell the transport
// the sources spoke) and the client the time its links had nothing asked,
// the time a download waits for an update instead of data. The driver turns
// the reports into figures per MiB of the data set.
#include "bench/P2PBench.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

#include <stdio.h>

namespace P2PBench
{

std::string TrafficLine(Tessik::INetworkManager& network)
{
    Tessik::ScopedLock lock(*network.GetLock());
    const Tessik::NetworkStatistic& statistic = *network.GetNetworkStatistic();
    char line[160];
    snprintf(line, sizeof(line), "traffic %u %u %u %u %u", statistic.mTCPSend.mNumber + statistic.mUDPSend.mNumber,
             statistic.mTCPSend.mBytes + statistic.mUDPSend.mBytes,
             statistic.mTCPReceive.mNumber + statistic.mUDPReceive.mNumber,
             statistic.mTCPReceive.mBytes + statistic.mUDPReceive.mBytes, statistic.mTCPReceive.mBytes);
    return line;
}

bool ParseTraffic(const std::string& line, Traffic& traffic)
{
    return sscanf(line.c_str(), "traffic %lf %lf %lf %lf %lf", &traffic.mSends, &traffic.mSendBytes,
                  &traffic.mReceives, &traffic.mReceiveBytes, &traffic.mTCPReceiveBytes) == 5;
}

bool NothingAsked(Tessik::BTSession& session)
{
    const _dword kinds[] = { Tessik::BTSession::_LINK_PEER_OUT, Tessik::BTSession::_LINK_PEER_IN };
    bool linked = false;
    for (_dword kind : kinds)
        for (_dword cid = session.GetGroupFirstConnection(kind); cid != 0; cid = session.GetGroupNextConnection(cid))
        {
            const Tessik::BTPeerLink* link = session.GetPeerLink(cid);
            linked = linked || link != nullptr;
            if (link != nullptr && link->mRequestedBytes > 0)
                return false;
        }
    return linked;
}

void PrintTraffic(const std::string& run, const char* side, const Traffic& traffic, double bytes)
{
    const double mib = bytes / 1024.0 / 1024.0;
    printf("figure: %s_%s_sends_per_mib %.1f calls\n", run.c_str(), side, traffic.mSends / mib);
    printf("figure: %s_%s_receives_per_mib %.1f calls\n", run.c_str(), side, traffic.mReceives / mib);
    printf("figure: %s_%s_bytes_per_send %.0f B\n", run.c_str(), side,
           traffic.mSends > 0 ? traffic.mSendBytes / traffic.mSends : 0.0);
    printf("figure: %s_%s_bytes_per_receive %.0f B\n", run.c_str(), side,
           traffic.mReceives > 0 ? traffic.mReceiveBytes / traffic.mReceives : 0.0);
    printf("figure: %s_%s_received_over_tcp %.3f of bytes\n", run.c_str(), side,
           traffic.mReceiveBytes > 0 ? traffic.mTCPReceiveBytes / traffic.mReceiveBytes : 0.0);
}

}
