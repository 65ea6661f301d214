#pragma once

// A gallery fixture message of the kind whose payload reads, for tests that need a card shown.

#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tools/gallery/fixtures/ApprovalCardFixtures.h"
#include "tools/gallery/fixtures/IntegrationCardFixtures.h"
#include "tools/gallery/fixtures/MailCardFixtures.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"

namespace quillstead::test {

inline std::optional<ChatMessage> readableCardMessage(MessageKind kind)
{
    QList<fixtures::NamedMessage> all = fixtures::approvalCardStates();
    all += fixtures::integrationCardStates();
    all += fixtures::mailCardStates();
    all += fixtures::scheduleCardStates();
    for (const fixtures::NamedMessage &state : all)
        if (state.message.resolvedKind() == kind && ProposalPayloadKinds::decode(state.message))
            return state.message;
    return std::nullopt;
}

} // namespace quillstead::test
