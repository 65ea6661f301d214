#include "app/Chat/ComposerState.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "app/Main/Catchup/CatchupView.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ChatViewModelHarness.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

CatchupDraftPayload draftOf(const QString &channel, const QString &sender, const QString &group = QStringLiteral("quick"),
                            bool cold = false, const QString &state = QStringLiteral("pending"))
{
    CatchupDraftPayload p;
    p.channel = channel;
    p.sender = sender;
    p.inbound = QStringLiteral("Are you free?");
    p.setDraft(QStringLiteral("Yes"));
    p.group = group;
    p.cold = cold;
    p.userState = state;
    CatchupReplyTarget target;
    target.sendable = true;
    target.emailTo = QStringLiteral("a@b.c");
    p.replyTarget = target;
    return p;
}

ChatMessage message(const QString &id, const CatchupDraftPayload &payload)
{
    return ChatMessage(id, ChatSession::catchupId, MessageRole::assistant, payload.draft(), MessageStatus::sent,
                       fixtureTime(0), {}, std::nullopt, std::nullopt, MessageKind::catchupDraft,
                       JsonEncoder::plain().encode(payload));
}

QStringList cardsIn(QWidget *group)
{
    QStringList ids;
    for (auto *card : group->findChildren<CatchupReplyCard *>(Qt::FindDirectChildrenOnly)) {
        if (card->isVisibleTo(group))
            ids.append(card->messageId());
    }
    return ids;
}

class CatchupViewTest : public ::testing::Test
{
protected:
    CatchupViewTest()
    {
        harness.make();
        harness.vm->setMessages({message(QStringLiteral("f"), draftOf(QStringLiteral("email"), QStringLiteral("Fay"), QStringLiteral("flagged"))),
                                 message(QStringLiteral("q"), draftOf(QStringLiteral("slack"), QStringLiteral("Quinn"))),
                                 message(QStringLiteral("c"), draftOf(QStringLiteral("email"), QStringLiteral("Cold Co"), QStringLiteral("flagged"), true)),
                                 message(QStringLiteral("s"), draftOf(QStringLiteral("email"), QStringLiteral("Sam"), QStringLiteral("quick"), false, QStringLiteral("sent")))});
        view = std::make_unique<CatchupView>(*harness.vm);
        view->resize(900, 700);
    }
    QWidget *group(int g) const { return view->findChild<QWidget *>(QStringLiteral("catchupGroup%1").arg(g)); }

    ChatViewModelHarness harness;
    std::unique_ptr<CatchupView> view;
};

TEST_F(CatchupViewTest, DraftsGoToOneGroupEachAndClearedOnesToTheDoneStack)
{
    EXPECT_EQ(cardsIn(group(0)), QStringList{QStringLiteral("f")});
    EXPECT_EQ(cardsIn(group(1)), QStringList{QStringLiteral("q")});
    EXPECT_EQ(cardsIn(group(2)), QStringList{QStringLiteral("c")}) << "cold wins over flagged";
    EXPECT_EQ(view->findChildren<CatchupDoneCard *>().size(), 1);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(view.get()));
}

TEST_F(CatchupViewTest, FiltersAndChipsNarrowTheGroups)
{
    struct Row
    {
        const char *name;
        CatchupView::Filter filter;
        std::optional<QString> chip;
        bool shown[3];
    };
    const std::vector<Row> rows{
        {"flagged only", CatchupView::Filter::flagged, std::nullopt, {true, false, false}},
        {"quick only", CatchupView::Filter::quick, std::nullopt, {false, true, false}},
        {"slack chip", CatchupView::Filter::all, QStringLiteral("slack"), {false, true, false}},
        {"email chip", CatchupView::Filter::all, QStringLiteral("email"), {true, false, true}},
    };
    for (const Row &row : rows) {
        if (view->selectedChannel())
            view->tapChannel(*view->selectedChannel());
        view->setFilter(row.filter);
        if (row.chip)
            view->tapChannel(*row.chip);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(group(g)->isVisibleTo(view.get()), row.shown[g]) << row.name << " group " << g;
    }
}

TEST_F(CatchupViewTest, SkippingMovesOneCardAndKeepsTheOthers)
{
    CatchupReplyCard *quick = view->card(QStringLiteral("q"));
    CatchupReplyCard *flagged = view->card(QStringLiteral("f"));
    ASSERT_TRUE(quick && flagged);
    quick->findChild<QPushButton *>(QStringLiteral("catchupCardSkip"))->click();
    EXPECT_EQ(view->card(QStringLiteral("f")), flagged) << "an unchanged draft keeps its card";
    EXPECT_EQ(view->card(QStringLiteral("q")), nullptr);
    EXPECT_EQ(view->findChildren<CatchupDoneCard *>().size(), 2);

    // Undo puts it back as pending.
    for (auto *done : view->findChildren<CatchupDoneCard *>()) {
        if (done->messageId() == QStringLiteral("q"))
            done->findChild<QPushButton *>(QStringLiteral("catchupDoneUndo"))->click();
    }
    EXPECT_NE(view->card(QStringLiteral("q")), nullptr);
}

TEST_F(CatchupViewTest, TheBannerNamesTheMessagesState)
{
    auto *banner = view->findChild<QLabel *>(QStringLiteral("catchupMessagesBanner"));
    EXPECT_FALSE(banner->isVisibleTo(view.get()));
    harness.vm->setIMessageCatchupStatus(IMessageCatchupStatus::noFullDiskAccess);
    EXPECT_TRUE(banner->isVisibleTo(view.get()));
    EXPECT_TRUE(banner->text().contains(QStringLiteral("can no longer read the Messages database")));
}

TEST_F(CatchupViewTest, DiscussKeepsWhatTheUserHadTyped)
{
    harness.vm->composer().setText(QStringLiteral("half a thought"));
    view->card(QStringLiteral("q"))->findChild<QPushButton *>(QStringLiteral("catchupCardDiscuss"))->click();
    EXPECT_EQ(harness.vm->composer().text(), QStringLiteral("half a thought"));
    EXPECT_EQ(harness.vm->currentThreadId(), ChatSession::assistantId);
}

TEST(CatchupReplyCard, AnEditIsHandedOverWhenDone)
{
    CatchupDraftPayload p = draftOf(QStringLiteral("email"), QStringLiteral("Fay"));
    std::optional<QString> edited;
    CatchupReplyCard::Callbacks callbacks;
    callbacks.onEditDraft = [&](QString text) { edited = text; };
    CatchupReplyCard card(QStringLiteral("id"), p, callbacks, std::nullopt);
    auto *edit = card.findChild<QPushButton *>(QStringLiteral("catchupCardEdit"));
    auto *draft = card.findChild<QPlainTextEdit *>(QStringLiteral("catchupCardDraft"));
    EXPECT_TRUE(draft->isReadOnly());
    edit->click();
    draft->setPlainText(QStringLiteral("Yes, Friday"));
    edit->click();
    EXPECT_EQ(edited, QStringLiteral("Yes, Friday"));
    EXPECT_TRUE(draft->isReadOnly());
}

} // namespace
