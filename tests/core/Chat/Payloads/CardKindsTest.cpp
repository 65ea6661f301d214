/*
 * Checks that the card kind table is free of duplicates, that tags lead to the right kinds and
 * that three tags stay out of the proposal pass. The other tests put payloads into chosen states
 * and look at their review words, their status word and whether they are held for review. The
 * payload types are partly taken from the CardKinds variant at compile time, so a type added there
 * is visited without a change here.
 */
#include "core/Chat/Payloads/CardKinds.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"

#include "core/Services/Coding/WireEnum.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(CardKinds, EachTagNamesOneKindAndEachKindOneTagAndName)
{
    // Sets drop duplicates, so a set smaller than the table means that some value occurs twice.
    QSet<QString> tags;
    QSet<QString> names;
    QSet<MessageKind> kinds;
    for (const CardKindTable::Entry &entry : CardKindTable::entries()) {
        // Checked apart from uniqueness, because a single empty tag would still be unique.
        EXPECT_FALSE(entry.tag.isEmpty()) << qPrintable(rawValue(entry.kind));
        EXPECT_FALSE(entry.name.isEmpty()) << qPrintable(rawValue(entry.kind));
        tags.insert(entry.tag);
        names.insert(entry.name);
        kinds.insert(entry.kind);
    }
    const qsizetype count = CardKindTable::entries().size();
    EXPECT_EQ(tags.size(), count) << "two kinds share a tag";
    EXPECT_EQ(names.size(), count) << "two kinds share a name";
    EXPECT_EQ(kinds.size(), count) << "a kind stands twice";
}

TEST(CardKinds, TagsReadAsTheirKinds)
{
    struct Row
    {
        const char *name;
        QString tag;
        // Empty when the tag stands for no card kind, which covers known tags that make no card as
        // well as tags in the wrong case.
        std::optional<MessageKind> kind;
    };
    const Row rows[] = {
        {"a mail draft is the gmail tag", QStringLiteral("gmail"), MessageKind::emailProposal},
        {"the approval batch", QStringLiteral("approval"), MessageKind::approvalRequest},
        {"the picker has no plugin", QStringLiteral("reply_picker"), MessageKind::replyTargetPicker},
        {"inline events have a pass of their own", QStringLiteral("calendar_events"), MessageKind::calendarEventsView},
        {"a delegation makes a draft, not a card", QStringLiteral("delegation"), std::nullopt},
        {"an immediate tag makes no card", QStringLiteral("remember"), std::nullopt},
        {"tags are case-sensitive", QStringLiteral("Calendar"), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CardKindTable::kindOfTag(row.tag), row.kind) << row.name;
}

TEST(CardKinds, OnlyTheOwnPassKindsStayOutOfTheProposalPass)
{
    const QStringList &proposal = CardKindTable::proposalTags();
    for (const QString &own :
         {QStringLiteral("calendar_events"), QStringLiteral("save_skill_offer"), QStringLiteral("task")})
        EXPECT_FALSE(proposal.contains(own)) << qPrintable(own);
    // The loop above cannot notice a fourth tag that goes missing; the exact difference of three
    // does. A new kind with a pass of its own has to change this number and the list above.
    EXPECT_EQ(proposal.size(), CardKindTable::entries().size() - 3);
    // First and last fix only the two ends of the order, not what lies between.
    EXPECT_EQ(proposal.first(), QStringLiteral("calendar"));
    EXPECT_EQ(proposal.last(), QStringLiteral("reply_picker"));
}

// Every card's eyebrow while it waits for the person reads in one form ("review before creating"),
// never "review before create" on one card beside "review before applying" on the next.
TEST(CardKinds, EveryReviewEyebrowReadsInOneForm)
{
    QStringList reviews;
    const auto collect = [&]<typename P>(const P &payload) {
        // A kind may offer its words with or without a payload, and a kind with neither form is
        // skipped. The test must be if constexpr: for such a type the call in the body is then
        // discarded and need not compile.
        if constexpr (
            requires { CardKind<P>::words(); } || requires { CardKind<P>::words(payload); })
            reviews << CardKindTable::words(payload).review;
    };
    // Expands to one collect call for each alternative of the variant, from index 0 to the last.
    // Each alternative is built with {}, so it must be constructible without arguments.
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (collect(std::variant_alternative_t<I, CardKinds>{}), ...);
    }
    (std::make_index_sequence<std::variant_size_v<CardKinds>>{});
    collect(DraftPayload{});
    using Drive = DriveProposalPayload::Action;
    // The words can depend on the payload, and a default payload shows only one action, so each
    // listed action is collected as well.
    for (const Drive action :
         {Drive::save, Drive::update, Drive::rename, Drive::move, Drive::delete_, Drive::createFolder}) {
        DriveProposalPayload change;
        change.action = action;
        collect(change);
    }
    SaveSkillProposalPayload loaded;
    // Collects the words of a loaded suggestion too, as the default payload from the expansion
    // above covers just the initial value of this flag.
    loaded.suggestionLoaded = true;
    collect(loaded);

    const QRegularExpression oneForm(QStringLiteral("^review before [a-z]+ing$"));
    for (const QString &review : std::as_const(reviews)) {
        // Eyebrows with another beginning are passed over. Of the rest, "review before creating"
        // matches, while "review before create" fails because its last word does not end in "ing".
        if (review.startsWith(QLatin1String("review before")))
            EXPECT_TRUE(oneForm.match(review).hasMatch()) << qPrintable(review);
    }
}

// A write whose answer was lost may have happened: its card never reads "failed", nor "sent".
TEST(CardKinds, ALostAnswerReadsAsUnconfirmedOnlyWhileTheWriteFailed)
{
    const struct
    {
        const char *what;
        ProposalStatus status;
        // An absent mark must read like false, so a failed card without it keeps its ordinary
        // word.
        std::optional<bool> answerLost;
        bool unconfirmed;
    } rows[] = {
        {"failed with its answer lost", ProposalStatus::failed, true, true},
        {"failed with an answer", ProposalStatus::failed, false, false},
        {"failed before the mark existed", ProposalStatus::failed, std::nullopt, false},
        {"sent on the person's try again", ProposalStatus::applied, true, false},
        {"sending again", ProposalStatus::executing, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EmailProposalPayload mail;
        mail.status = row.status;
        mail.answerLost = row.answerLost;
        const QString word = CardKindTable::statusWord(mail);
        // Compares two booleans, so a row fails both when the word is missing and when it appears
        // wrongly. The mark may stay set after a retry: with applied or executing the status
        // decides, not the mark.
        EXPECT_EQ(word == CardKindTable::unconfirmedWord, row.unconfirmed) << word.toStdString();
        // Without a payload the given fallback comes back. The type has to be spelled out because
        // nullptr gives the compiler nothing to deduce it from.
        EXPECT_EQ(CardKindTable::unconfirmedOr<EmailProposalPayload>(nullptr, QStringLiteral("x")),
                  QStringLiteral("x"));
    }
}

TEST(CardKinds, AMessageIsHeldForReviewWhileItsRecipientIsUnverifiedOrAPlaceholderUnfilled)
{
    struct Row
    {
        const char *name;
        std::optional<bool> recipientUnverified;
        std::optional<bool> placeholderUnfilled;
        bool held;
    };
    const Row rows[] = {
        {"neither mark", std::nullopt, std::nullopt, false},
        {"both marks false", false, false, false},
        {"an unverified recipient", true, std::nullopt, true},
        {"an unfilled placeholder", std::nullopt, true, true},
    };
    // The same marks go into an email and a draft, so both types must reach the same answer.
    // Either mark is enough by itself, and an absent mark counts as false.
    for (const Row &row : rows) {
        EmailProposalPayload email;
        email.recipientUnverified = row.recipientUnverified;
        email.placeholderUnfilled = row.placeholderUnfilled;
        EXPECT_EQ(CardKindTable::needsCardReview(email), row.held) << "email: " << row.name;
        DraftPayload draft;
        draft.recipientUnverified = row.recipientUnverified;
        draft.placeholderUnfilled = row.placeholderUnfilled;
        EXPECT_EQ(CardKindTable::needsCardReview(draft), row.held) << "draft: " << row.name;
    }
    EXPECT_FALSE(CardKindTable::needsCardReview(SlackProposalPayload{}));
}

} // namespace
