/*
 * Owns the running ping jobs from Start until a later FreeFinished or FreeAll deletes them.
 */
#include "qlserver/clienthelper/Framework/ISPingJobs.h"

namespace QLClientHelper1
{

ISPingJobs::~ISPingJobs()
{
    FreeAll();
}

void ISPingJobs::Start(QLFC::QLIP::IQLIP* processor, const QLFC::QLUID& server, _dword mode,
                       const Tessik::Array<Tessik::Address>& addresses, ISTester::Callback callback, void* owner,
                       _dword kind, _dword second, QLFC::Utils::ILog* log)
{
    ISTester* job = new ISTester(processor, server);
    // Stored before Ping, which may report at once and start further jobs.
    m_Jobs.Append(job);
    const _dword count = addresses.Number();
    // An empty array has no first element, so null is passed with count 0.
    job->Ping(mode, count, count != 0 ? &addresses[0] : _null, callback, owner, kind, second, log);
}

void ISPingJobs::FreeFinished()
{
    // Walks backwards, so removing an entry shifts only those already visited.
    for (_dword i = m_Jobs.Number(); i-- > 0;)
    {
        if (!m_Jobs[i]->IsFinished())
            continue;
        delete m_Jobs[i];
        m_Jobs.Remove(i);
    }
}

void ISPingJobs::FreeAll()
{
    for (_dword i = 0; i < m_Jobs.Number(); i++)
        delete m_Jobs[i];
    m_Jobs.RemoveAll();
}

}
