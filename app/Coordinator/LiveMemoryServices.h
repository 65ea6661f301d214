#pragma once

#include "app/Coordinator/CoordinatorServices.h"

namespace quillstead {

class LearnedMemoryDigest;

// The learned-memory digest and the context gather as the coordinator drives them: refreshes and
// the sign-up run are started and not awaited; their failures are the clients' to log.
class LiveMemoryServices final : public MemoryServices
{
public:
    explicit LiveMemoryServices(LearnedMemoryDigest &digest);

    void refreshDigest(bool force) override;
    void resetDigest() override;
    void startSignupGatherWithoutConsent() override;

private:
    LearnedMemoryDigest &m_digest;
};

} // namespace quillstead
