#include "core/Chat/Model/CatchupDismissOutcome.h"

#include "core/Chat/Transport/MessageDeletionPolicy.h"

namespace quillstead {

CatchupDismissOutcome CatchupDismissOutcome::from(std::optional<int> httpStatus)
{
    // A dismissal is a server delete: the same reading of the answer.
    switch (ServerDeleteOutcome::fromHttpStatus(httpStatus).value()) {
    case ServerDeleteOutcome::deleted:
        return removed;
    case ServerDeleteOutcome::alreadyGone:
        return alreadyGone;
    case ServerDeleteOutcome::failed:
        break;
    }
    return failed;
}

} // namespace quillstead
