#pragma once

#include "app/Chat/ProposalNeighbours.h"

namespace quillstead {

// The chat's hand-off ending over BrowserHandoffClient: a new client per call on the cached
// instance host. An already ended session counts as ended; other failures throw BrowserHandoffError.
class ClientHandoffEnding final : public BrowserHandoffEnding
{
public:
    QCoro::Task<void> end(QString handoffId) override;

    // Registers one for the life of the process.
    static void install();
};

} // namespace quillstead
