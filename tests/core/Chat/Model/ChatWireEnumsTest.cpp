/*
 * Pins the text under which chat enums are stored, and the small rules built on those enums. The
 * three ways to read a text differ: decoding knows the old channel name and throws on unknown
 * text, fromWire knows it too but returns no value, and fromRawValue matches the wire strings
 * alone. Further cases cover which states block a repeated send or apply, and how ClosureEdge
 * picks a delegation from a list.
 */
#include "core/Chat/Model/ChatWireEnums.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Wraps the bare text in a JSON value so that it passes through the decoder's rules, including its
// aliases and exceptions.
template <typename E>
E decodeWire(const QString &text)
{
    return JsonDecoder::chatPersistence().decodeValue<E>(QJsonValue(text));
}

TEST(ChatWireEnums, MessageKindWireStringsAreTheContract)
{
    // Position matters: entry i must be the text of the enumerator numbered i. A new kind
    // therefore needs its string at the same place here and a higher count below.
    const QStringList expected{"text",
                               "draft",
                               "sent",
                               "externalReply",
                               "taskResult",
                               "delegationLink",
                               "calendarProposal",
                               "cronProposal",
                               "reminderProposal",
                               "calendarEventsView",
                               "emailProposal",
                               "slackProposal",
                               "replyTargetPicker",
                               "catchup_draft",
                               "save_skill_proposal",
                               "drive_proposal",
                               "personal_task",
                               "connect_integration",
                               "integration_write",
                               "gmail_modify_proposal",
                               "linear_create_issue_proposal",
                               "browser_handoff_proposal",
                               "browser_approval_proposal",
                               "vault_request_proposal",
                               "approval_request",
                               "context_gather"};
    const QList<MessageKind> cases = allCases<MessageKind>();
    // The loop indexes the expected list by position, so a wrong count has to stop the test before
    // it reads past the end.
    ASSERT_EQ(cases.size(), 26);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // Enumerators must count up from 0 without gaps, in the order allCases returns them.
        EXPECT_EQ(int(cases[i]), i);
        EXPECT_EQ(rawValue(cases[i]), expected[i]);
        EXPECT_EQ(decodeWire<MessageKind>(expected[i]), cases[i]) << expected[i].toStdString();
    }
    EXPECT_EQ(fromRawValue<MessageKind>(u"linear_create_issue_proposal"), MessageKind::linearIssueProposal);
    // Enumerator spellings, another letter case, a leading space and empty text are refused, so
    // nothing is trimmed or case-folded on the way in.
    for (const char *refused : {"catchupDraft", "linearIssueProposal", "Text", " text", ""})
        EXPECT_THROW(decodeWire<MessageKind>(QString::fromLatin1(refused)), DecodingError) << refused;
    // 3 is a valid enumerator number, but a kind is read from text only.
    EXPECT_THROW(JsonDecoder::chatPersistence().decodeValue<MessageKind>(QJsonValue(3)), DecodingError);
}

TEST(ChatWireEnums, OtherVocabulariesRoundTrip)
{
    EXPECT_EQ(rawValue(MessageRole::external), u"external");
    EXPECT_EQ(rawValue(MessageStatus::sending), u"sending");
    EXPECT_EQ(rawValue(ThreadStatus::awaitingReply), u"awaitingReply");
    EXPECT_EQ(rawValue(TurnSource::omi), u"omi");
    // auto is a C++ keyword, so the enumerator needs another name than its wire text.
    EXPECT_EQ(rawValue(ProposalApproval::automatic), u"auto");
    EXPECT_EQ(fromRawValue<ProposalApproval>(u"auto"), ProposalApproval::automatic);
    EXPECT_EQ(fromRawValue<ProposalStatus>(u"rejected"), ProposalStatus::rejected);
    EXPECT_FALSE(fromRawValue<ProposalStatus>(u"Rejected"));
    EXPECT_THROW(decodeWire<ThreadStatus>(QStringLiteral("archived")), DecodingError);
    EXPECT_THROW(decodeWire<MessageRole>(QStringLiteral("system")), DecodingError);
}

TEST(ChatWireEnums, ResendAndReapplyGuards)
{
    // A message under way or already sent must not go out twice, while a pending or failed one may
    // be sent again.
    EXPECT_FALSE(blocksResend(MessageStatus::pending));
    EXPECT_TRUE(blocksResend(MessageStatus::sending));
    EXPECT_TRUE(blocksResend(MessageStatus::sent));
    EXPECT_FALSE(blocksResend(MessageStatus::failed));
    // Running or applied proposals are held back, since applying them again would repeat their
    // action. Failed and even rejected ones may still be applied.
    EXPECT_FALSE(blocksReapply(ProposalStatus::pending));
    EXPECT_TRUE(blocksReapply(ProposalStatus::executing));
    EXPECT_TRUE(blocksReapply(ProposalStatus::applied));
    EXPECT_FALSE(blocksReapply(ProposalStatus::failed));
    EXPECT_FALSE(blocksReapply(ProposalStatus::rejected));
}

TEST(ChatWireEnums, ChannelReadsLegacyLogAndWritesProject)
{
    const QList<ThreadChannel> all = allCases<ThreadChannel>();
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(all.first(), ThreadChannel::assistant);
    EXPECT_EQ(all.last(), ThreadChannel::project);

    // Reading turns log into project and writing gives project, so old data changes its spelling
    // the next time it is saved.
    EXPECT_EQ(decodeWire<ThreadChannel>(QStringLiteral("log")), ThreadChannel::project);
    EXPECT_EQ(JsonEncoder::chatPersistence().encodeValue(ThreadChannel::project), QJsonValue(u"project"_qs));
    EXPECT_FALSE(fromRawValue<ThreadChannel>(u"log")); // the alias is a decoding rule, not a wire string

    // Absent, unknown and wrongly cased texts give no value here, where the decoder would throw on
    // the latter two.
    EXPECT_EQ(fromWire<ThreadChannel>(std::nullopt), std::nullopt);
    EXPECT_EQ(fromWire<ThreadChannel>(u"teams"_qs), ThreadChannel::teams);
    EXPECT_EQ(fromWire<ThreadChannel>(u"log"_qs), ThreadChannel::project);
    EXPECT_EQ(fromWire<ThreadChannel>(u"Log"_qs), std::nullopt);
    EXPECT_EQ(fromWire<ThreadChannel>(u"whatsapp"_qs), std::nullopt);
}

// Carries just an id and an optional kind, so the closure rule can be tried without building whole
// messages.
struct Candidate : DelegationCandidate
{
    QString id;
    std::optional<MessageKind> kind;
    // A class with virtual functions is not an aggregate, so the brace lists in the table below
    // need this constructor.
    Candidate(QString i, std::optional<MessageKind> k)
        : id(std::move(i))
        , kind(k)
    {
    }
    QString candidateId() const override { return id; }
    // An absent kind counts as text, which keeps such an entry from being taken for a delegation.
    MessageKind resolvedKind() const override { return kind.value_or(MessageKind::text); }
};

TEST(ChatWireEnums, ClosureEdgePrefersTheLastDraftOverAnySentPill)
{
    using K = MessageKind;
    struct Case
    {
        const char *name;
        QList<Candidate> list;
        std::optional<QString> expected;
    };
    // The last draft or proposal wins, and a sent entry counts only when there is none. Draft A
    // followed by sent B gives A, although B is later. E, S, X gives S, because X resolves to
    // text. B1, T, B2 has no draft, so the last sent entry, B2, is used.
    const QList<Case> cases{
        {"empty", {}, std::nullopt},
        {"draftThenSent", {{"A", K::draft}, {"B", K::sent}}, u"A"_qs},
        {"sentOnly", {{"B", K::sent}}, u"B"_qs},
        {"noDelegation", {{"T", K::text}, {"R", K::externalReply}}, std::nullopt},
        {"lastOfSeveral", {{"E", K::emailProposal}, {"S", K::slackProposal}, {"X", std::nullopt}}, u"S"_qs},
        {"lastSent", {{"B1", K::sent}, {"T", std::nullopt}, {"B2", K::sent}}, u"B2"_qs},
        {"absentKindIsText", {{"X", std::nullopt}}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClosureEdge::originatingDelegationId(c.list), c.expected) << c.name;
}

} // namespace
