// QLClientHelper1::ISPingJobs: the index-server ping jobs that the framework
// runs, kept until they have finished. A job may report while it starts, and
// its report may start further jobs. Runs on the thread that pumps the
// framework; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"
#include "Utils/ILog.h"

#include "qlserver/clienthelper/IS/ISTester.h"
#include "qlserver/clienthelper/QLIP/IQLIP.h"

namespace QLClientHelper1
{

class ISPingJobs
{
public:
    ISPingJobs() {}
    ~ISPingJobs();

    ISPingJobs(const ISPingJobs&) = delete;
    ISPingJobs& operator=(const ISPingJobs&) = delete;

    // A new job through processor (server: the connected index server) over
    // addresses, reporting to callback with owner, kind and second; log may
    // be null.
    void Start(QLFC::QLIP::IQLIP* processor, const QLFC::QLUID& server, _dword mode,
               const Tessik::Array<Tessik::Address>& addresses, ISTester::Callback callback, void* owner,
               _dword kind, _dword second, QLFC::Utils::ILog* log);
    // Frees the jobs that have finished; the others go on.
    void FreeFinished();
    // Frees every job, finished or not.
    void FreeAll();

private:
    Tessik::Array<ISTester*> m_Jobs;
};

}
