#include "app/Main/Thread/Cards/UnreadableCardNotice.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/MessageCard.h"
#include "app/Main/Thread/MessageRow.h"
#include "core/Services/Coding/WireEnum.h"
#include "tests/app/Main/Thread/ReadableCardMessages.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Kinds whose card has nothing to show without its payload.
const QList<MessageKind> cardKinds{
    MessageKind::calendarProposal,       MessageKind::cronProposal,
    MessageKind::reminderProposal,       MessageKind::calendarEventsView,
    MessageKind::emailProposal,          MessageKind::slackProposal,
    MessageKind::replyTargetPicker,      MessageKind::saveSkillProposal,
    MessageKind::driveProposal,          MessageKind::personalTask,
    MessageKind::connectIntegration,     MessageKind::integrationWrite,
    MessageKind::gmailModifyProposal,    MessageKind::linearIssueProposal,
    MessageKind::browserHandoffProposal, MessageKind::browserApprovalProposal,
    MessageKind::vaultRequestProposal,   MessageKind::approvalRequest,
};

std::unique_ptr<MessageRow> rowFor(const ChatMessage &message)
{
    MessageRowState state;
    state.message = message;
    state.thread = paneThread(QStringLiteral("t"));
    return std::make_unique<MessageRow>(state, MessageRowServices{}, 700);
}

TEST(UnreadableCardNotice, EveryCardWithoutAReadablePayloadShowsTheOneNotice)
{
    const std::pair<const char *, std::optional<QByteArray>> payloads[] = {
        {"no payload", std::nullopt},
        {"cut JSON", QByteArray("{")},
        {"status only", QByteArray(R"({"status":"pending"})")},
        {"an array", QByteArray("[]")},
    };
    for (MessageKind kind : cardKinds) {
        for (const auto &[what, payload] : payloads) {
            const QString row = rawValue(kind) + QStringLiteral(", ") + QString::fromLatin1(what);
            ChatMessage message = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant,
                                              QStringLiteral("Body"));
            message.kind = kind;
            message.payload = payload;
            if (ProposalPayloadKinds::decode(message))
                continue; // a status alone is a whole payload for some kinds
            auto built = rowFor(message);
            auto *notice = built->findChild<UnreadableCardNotice *>();
            ASSERT_TRUE(notice) << qPrintable(row);
            EXPECT_FALSE(qobject_cast<MessageCard *>(built->bodyContent())) << qPrintable(row);
            auto *eyebrow = notice->findChild<CardEyebrow *>();
            ASSERT_TRUE(eyebrow) << qPrintable(row);
            EXPECT_EQ(eyebrow->labelView()->text(), UnreadableCardCopy::headerLabel(kind).toUpper()) << qPrintable(row);
            auto *sentence = notice->findChild<QLabel *>(QStringLiteral("unreadableSentence"));
            ASSERT_TRUE(sentence) << qPrintable(row);
            EXPECT_EQ(sentence->text(), UnreadableCardCopy::sentence) << qPrintable(row);
        }
    }
}

TEST(UnreadableCardNotice, KindNamesAreOnePerKindAndNeverTheWireName)
{
    QSet<QString> names;
    for (MessageKind kind : cardKinds) {
        const QString name = UnreadableCardCopy::kindName(kind);
        EXPECT_FALSE(name.isEmpty()) << qPrintable(rawValue(kind));
        EXPECT_NE(name, rawValue(kind)) << qPrintable(rawValue(kind));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), cardKinds.size()) << "two kinds share a name";
}

TEST(UnreadableCardNotice, ARowSwapsBetweenTheCardAndTheNoticeAsThePayloadTurns)
{
    for (MessageKind kind : cardKinds) {
        const std::optional<ChatMessage> readable = readableCardMessage(kind);
        ASSERT_TRUE(readable) << qPrintable(rawValue(kind));
        auto built = rowFor(*readable);
        ASSERT_TRUE(qobject_cast<MessageCard *>(built->bodyContent())) << qPrintable(rawValue(kind));

        MessageRowState state;
        state.message = *readable;
        state.thread = paneThread(QStringLiteral("t"));
        state.message.payload = QByteArray("{");
        built->setState(state);
        EXPECT_TRUE(qobject_cast<UnreadableCardNotice *>(built->bodyContent())) << qPrintable(rawValue(kind));

        state.message.payload = readable->payload;
        built->setState(state);
        EXPECT_TRUE(qobject_cast<MessageCard *>(built->bodyContent())) << qPrintable(rawValue(kind));
    }
}

TEST(UnreadableCardNotice, TheNoticeLooksLikeTheKindsOwnCard)
{
    for (MessageKind kind : cardKinds) {
        const std::optional<ChatMessage> readable = readableCardMessage(kind);
        ASSERT_TRUE(readable) << qPrintable(rawValue(kind));
        auto card = rowFor(*readable);
        ChatMessage unreadable = *readable;
        unreadable.payload = QByteArray("{");
        auto notice = rowFor(unreadable);
        const auto *cardSkin = card->bodyContent()->findChild<CardSkin *>();
        const auto *noticeSkin = notice->bodyContent()->findChild<CardSkin *>();
        ASSERT_TRUE(cardSkin && noticeSkin) << qPrintable(rawValue(kind));
        EXPECT_EQ(noticeSkin->kind(), cardSkin->kind()) << qPrintable(rawValue(kind));
        EXPECT_EQ(noticeSkin->findChild<CardBandHeader *>() != nullptr,
                  cardSkin->findChild<CardBandHeader *>() != nullptr)
            << qPrintable(rawValue(kind));

        // A Drive or Gmail change heads with the symbol of its action, and some cards with a brand
        // mark or no eyebrow: no one symbol to match there.
        if (kind == MessageKind::driveProposal || kind == MessageKind::gmailModifyProposal)
            continue;
        const CardEyebrow *cardEyebrow = cardSkin->findChild<CardEyebrow *>();
        if (!cardEyebrow || cardEyebrow->glyph()->brand() || cardEyebrow->glyph()->symbol().isEmpty())
            continue;
        const CardEyebrow *noticeEyebrow = noticeSkin->findChild<CardEyebrow *>();
        ASSERT_TRUE(noticeEyebrow) << qPrintable(rawValue(kind));
        EXPECT_EQ(noticeEyebrow->glyph()->symbol(), cardEyebrow->glyph()->symbol()) << qPrintable(rawValue(kind));
    }
}

TEST(UnreadableCardNotice, KindsWhoseCardHeadsWithAFixedWordKeepIt)
{
    const std::pair<MessageKind, QString> cases[] = {
        {MessageKind::gmailModifyProposal, QStringLiteral("GMAIL")},
        {MessageKind::integrationWrite, QStringLiteral("INTEGRATION \u00b7 WRITE")},
        {MessageKind::reminderProposal, QStringLiteral("REMINDER")},
        {MessageKind::slackProposal, QStringLiteral("SLACK")},
        {MessageKind::linearIssueProposal, QStringLiteral("LINEAR")},
        {MessageKind::vaultRequestProposal, QStringLiteral("VAULT \u00b7 LOGIN")},
    };
    for (const auto &[kind, label] : cases) {
        UnreadableCardNotice notice(kind);
        EXPECT_EQ(notice.findChild<CardEyebrow *>()->labelView()->text(), label) << qPrintable(rawValue(kind));
    }
    // Linear's card heads with its mark, not a symbol.
    UnreadableCardNotice linear(MessageKind::linearIssueProposal);
    EXPECT_EQ(linear.findChild<CardEyebrow *>()->glyph()->brand(), BrandGlyph::linear);
}

const QList<MessageKind> messageItselfKinds{MessageKind::taskResult, MessageKind::draft, MessageKind::sent,
                                            MessageKind::externalReply, MessageKind::delegationLink};

TEST(UnreadableCardNotice, CardsThatShowTheMessageItselfKeepTheirOwnState)
{
    // A task result titles itself with the body; a draft keeps its text to edit; a delivery and a
    // reply are their own words.
    for (MessageKind kind : messageItselfKinds) {
        ChatMessage message
            = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant, QStringLiteral("Body"));
        message.kind = kind;
        EXPECT_FALSE(rowFor(message)->findChild<UnreadableCardNotice *>()) << qPrintable(rawValue(kind));
    }
}

TEST(UnreadableCardNotice, CardsThatShowTheMessageItselfWithNothingOfTheirOwnShowTheNotice)
{
    const std::pair<const char *, std::optional<QByteArray>> payloads[] = {
        {"no payload", std::nullopt},
        {"status only", QByteArray(R"({"status":"pending"})")},
        {"cut JSON", QByteArray("{")},
    };
    for (MessageKind kind : messageItselfKinds) {
        for (const auto &[what, payload] : payloads) {
            const QString row = rawValue(kind) + QStringLiteral(", ") + QString::fromLatin1(what);
            for (const QString &body : {QString(), QStringLiteral("  \n")}) {
                ChatMessage message
                    = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant, body);
                message.kind = kind;
                message.payload = payload;
                auto built = rowFor(message);
                auto *notice = qobject_cast<UnreadableCardNotice *>(built->bodyContent());
                ASSERT_TRUE(notice) << qPrintable(row);
                const QString name = UnreadableCardCopy::kindName(kind);
                EXPECT_NE(name, QStringLiteral("Message")) << qPrintable(row);
                EXPECT_EQ(notice->findChild<CardEyebrow *>()->labelView()->text(), name.toUpper()) << qPrintable(row);
            }
        }
    }
}

TEST(UnreadableCardNotice, AReplyWhoseDetailsAreUnreadableSaysSoAboveItsWords)
{
    ChatMessage reply = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::external,
                                    QStringLiteral("Thursday works."));
    reply.kind = MessageKind::externalReply;
    const std::pair<std::optional<QByteArray>, bool> cases[] = {
        {std::nullopt, false},
        {QByteArray("x"), true},
    };
    for (const auto &[payload, noted] : cases) {
        reply.payload = payload;
        auto built = rowFor(reply);
        EXPECT_FALSE(built->findChild<UnreadableCardNotice *>());
        auto *note = built->findChild<QLabel *>(QStringLiteral("unreadableSentence"));
        EXPECT_EQ(note != nullptr, noted);
        if (note) {
            EXPECT_EQ(note->text(), UnreadableCardCopy::replySource);
        }
    }
}

} // namespace
