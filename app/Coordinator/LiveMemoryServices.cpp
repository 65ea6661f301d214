/*
 * Passes the coordinator's memory calls on; the refresh and the sign-up gather are detached, so
 * both return before the work is done.
 */
#include "app/Coordinator/LiveMemoryServices.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Memory/LearnedMemoryClient.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"

namespace quillstead {

LiveMemoryServices::LiveMemoryServices(LearnedMemoryDigest &digest)
    : m_digest(digest)
{
}

void LiveMemoryServices::refreshDigest(bool force)
{
    // The refresh can still be running after this returns, so the digest must outlive it.
    detach(m_digest.refresh(force), "Memory.refreshDigest");
}

void LiveMemoryServices::resetDigest()
{
    m_digest.clearSummary();
}

void LiveMemoryServices::startSignupGatherWithoutConsent()
{
    detach(ContextGatherClient::start(GatherTrigger::signup, false), "Memory.startSignupGather");
}

} // namespace quillstead
