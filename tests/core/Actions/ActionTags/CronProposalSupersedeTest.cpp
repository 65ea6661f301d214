/*
 * Checks which waiting cron cards in a thread are replaced when a new proposal arrives. The
 * helpers build a payload and wrap it, encoded, in a chat message, so supersededIds has to decode
 * it again before comparing. It returns the ids of the replaced cards, and isSuperseded tells a
 * replaced payload from one that was simply rejected.
 */
#include "core/Actions/ActionTags/CronProposalSupersede.h"

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

CronProposalPayload cron(const QString &name, std::optional<QString> target = std::nullopt,
                         ProposalStatus status = ProposalStatus::pending)
{
    CronProposalPayload payload;
    payload.name = name;
    payload.schedule = QStringLiteral("0 8 * * *");
    payload.prompt = QStringLiteral("p");
    payload.targetJobId = std::move(target);
    payload.status = status;
    return payload;
}

// The message status is pending whatever the payload says, so the row with an applied card shows
// that the payload's own status counts.
ChatMessage card(const QString &id, const QString &thread, const CronProposalPayload &payload)
{
    ChatMessage message
        = ChatMessage::assistant(thread, QString(), MessageKind::cronProposal, ProposalPayloadKinds::encode(payload),
                                 MessageStatus::pending, std::nullopt);
    // A fixed id lets the tests name the card they expect back.
    message.id = id;
    return message;
}

} // namespace

TEST(CronProposalSupersede, WhichEarlierCardsANewOneReplaces)
{
    struct Case
    {
        const char *name;
        CronProposalPayload existing;
        QString thread;
        CronProposalPayload incoming;
        bool superseded;
    };
    // When both proposals have a target id, only the ids decide, trimmed but with their letter
    // case kept. Otherwise the names do, with case ignored and whitespace trimmed and collapsed: "
    // Morning  brief\n" equals "morning brief".
    const std::vector<Case> cases = {
        {"names differing in case and spacing", cron(" Morning  brief\n"), "t1", cron("morning brief"), true},
        {"both target ids decide", cron("Brief", "job-1"), "t1", cron("Brief", "job-2"), false},
        {"one id missing: the names decide", cron("Brief", "job-1"), "t1", cron("brief"), true},
        {"ids trimmed", cron("A", " job-1 "), "t1", cron("B", "job-1"), true},
        {"ids keep their letter case", cron("A", "Job-1"), "t1", cron("A", "job-1"), false},
        {"an applied card stays", cron("Brief", std::nullopt, ProposalStatus::applied), "t1", cron("Brief"), false},
        {"another thread", cron("Brief"), "t2", cron("Brief"), false},
    };
    for (const Case &c : cases) {
        const QList<ChatMessage> messages = {card(QStringLiteral("c1"), c.thread, c.existing)};
        EXPECT_EQ(CronProposalSupersede::supersededIds(messages, QStringLiteral("t1"), c.incoming),
                  c.superseded ? QStringList{"c1"} : QStringList{})
            << c.name;
    }

    ChatMessage undecodable = card(QStringLiteral("c0"), QStringLiteral("t1"), cron("Brief"));
    // A lone brace cannot be decoded. That card is skipped without ending the search, and the
    // other two come back in message order.
    undecodable.payload = QByteArray("{");
    const QList<ChatMessage> two = {undecodable, card(QStringLiteral("c1"), QStringLiteral("t1"), cron("brief")),
                                    card(QStringLiteral("c2"), QStringLiteral("t1"), cron("BRIEF"))};
    EXPECT_EQ(CronProposalSupersede::supersededIds(two, QStringLiteral("t1"), cron("Brief")),
              (QStringList{"c1", "c2"}));

    CronProposalPayload rejected = cron("Brief", std::nullopt, ProposalStatus::rejected);
    // Rejected status alone is not enough; the id in supersededBy makes the difference.
    EXPECT_FALSE(CronProposalSupersede::isSuperseded(rejected));
    rejected.supersededBy = QStringLiteral("c9");
    EXPECT_TRUE(CronProposalSupersede::isSuperseded(rejected));
}
