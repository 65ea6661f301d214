/*
 * Checks the catch-up screen as a whole: where each draft lands, what the counts and sentences
 * say, and how sending, skipping, undoing and running the job change them. The fixture's show()
 * fills the chat model first and then builds a view on it. Tests change drafts through the model,
 * change the job list by hand or press the view's buttons, and read widgets back by object name.
 * The view's polls sleep on the harness clock, so a run moves on only when a test advances it. The
 * CatchupViewTexts tests call static functions and need neither model nor view.
 */
#include "app/Main/Catchup/CatchupView.h"
#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Chat/ComposerState.h"
#include "app/Main/Catchup/CatchupDoneCard.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Chat/Catchup/CatchupRunStatus.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/ChatViewModelHarness.h"
#include "tools/devbackend/SendRoutes.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"
#include "ui/ScreenTitle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// By default a warm, pending draft in the quick group. The target is always sendable and has a
// mail address, whatever the channel, so tests that need another target replace it.
CatchupDraftPayload draftOf(const QString &channel, const QString &sender,
                            const QString &group = QStringLiteral("quick"), bool cold = false,
                            const QString &state = QStringLiteral("pending"))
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

// Replaces the whole target set by draftOf(), so no mail address is left and only the issue id
// says where the reply goes. Each draft has its own id, which lets a test recognise its request. A
// draft that is not sendable stands for one the user has to send by hand.
CatchupDraftPayload linearDraft(const QString &issue, bool cold = false, bool sendable = true)
{
    CatchupDraftPayload p
        = draftOf(QStringLiteral("linear"), QStringLiteral("Lin ") + issue, QStringLiteral("quick"), cold);
    CatchupReplyTarget target;
    target.sendable = sendable;
    target.linearIssueId = issue;
    p.replyTarget = target;
    return p;
}

// The payload is encoded into the message here, so later changes to the caller's payload do not
// reach it; use the model's updateCatchupDraft() for that. The message id is also the id the view
// finds its cards by.
ChatMessage message(const QString &id, const CatchupDraftPayload &payload)
{
    return ChatMessage(id, ChatSession::catchupId, MessageRole::assistant, payload.draft(), MessageStatus::sent,
                       fixtureTime(0), {}, std::nullopt, std::nullopt, MessageKind::catchupDraft,
                       JsonEncoder::plain().encode(payload));
}

// Gives the cards in the order of the group's children, which need not be the order on screen.
// Where the order matters, use the fixture's cardOrder(), which reads the layout.
QStringList cardsIn(QWidget *group)
{
    QStringList ids;
    for (auto *card : group->findChildren<CatchupReplyCard *>(Qt::FindDirectChildrenOnly)) {
        if (card->isVisibleTo(group))
            ids.append(card->messageId());
    }
    return ids;
}

// The scheduled jobs as the screen sees them: set by hand, each refresh may bring the next list.
class FakeJobs final : public ScheduledJobs
{
public:
    QList<ScheduledJobSummary> jobs() const override { return current; }
    QCoro::Task<void> refresh() override
    {
        // Counted even when no new list is waiting, so a test sees every refresh.
        ++refreshes;
        // Takes one prepared list per refresh. Once none is left, current stays as it is, which is
        // how a test plays a job whose run never ends.
        if (!afterRefresh.isEmpty())
            current = afterRefresh.takeFirst();
        co_return;
    }
    QCoro::Task<bool> runNow(QString jobId) override
    {
        // Only notes the id and accepts. The run counts as done only when a later refresh brings a
        // new last-run time.
        runs.append(jobId);
        co_return true;
    }

    QList<ScheduledJobSummary> current;
    // Used up from the front: the first entry answers the first refresh after it is set.
    QList<QList<ScheduledJobSummary>> afterRefresh;
    QStringList runs;
    int refreshes = 0;
};

// Without lastRunAt this is a job that has never run. Its schedule and next run stay unset, so
// tests that need them fill them in.
ScheduledJobSummary catchupJob(std::optional<QString> lastRunAt, std::optional<QString> result = std::nullopt)
{
    return {QStringLiteral("job-1"), QStringLiteral("catchup"), std::move(lastRunAt), std::move(result)};
}

class CatchupViewTest : public ::testing::Test
{
protected:
    // The constructor body runs after all members are set up, so the shared permissions and the
    // job list are already in place when make() builds the model.
    CatchupViewTest() { harness.make(); }

    // The messages have to be in the model before the view is built on it. A second call replaces
    // the view, so widgets looked up earlier must not be used afterwards.
    void show(QList<ChatMessage> messages)
    {
        harness.vm->setMessages(std::move(messages));
        view = std::make_unique<CatchupView>(*harness.vm);
        view->resize(900, 700);
    }
    // One draft for each place: "f" is flagged, "q" is quick, "c" is cold although it is also
    // marked flagged, and "s" is already sent. That makes three pending and one cleared out of
    // four.
    void showFour()
    {
        show({message(QStringLiteral("f"),
                      draftOf(QStringLiteral("email"), QStringLiteral("Fay"), QStringLiteral("flagged"))),
              message(QStringLiteral("q"), draftOf(QStringLiteral("slack"), QStringLiteral("Quinn"))),
              message(QStringLiteral("c"),
                      draftOf(QStringLiteral("email"), QStringLiteral("Cold Co"), QStringLiteral("flagged"), true)),
              message(QStringLiteral("s"),
                      draftOf(QStringLiteral("email"), QStringLiteral("Sam"), QStringLiteral("quick"), false,
                              QStringLiteral("sent")))});
    }
    // Group 0 holds the flagged drafts, 1 the quick ones and 2 the cold ones.
    QWidget *group(int g) const { return view->findChild<QWidget *>(QStringLiteral("catchupGroup%1").arg(g)); }
    // The ids of a group's cards in the order its layout holds them.
    QStringList cardOrder(int g) const
    {
        QStringList ids;
        // The cards sit in a layout of their own, which is the second item of the group's layout.
        // If the view puts something else there, this index has to follow.
        const QLayout *cards = group(g)->layout()->itemAt(1)->layout();
        for (int i = 0; i < cards->count(); ++i) {
            // The cast passes over spacers and other widgets. isHidden() looks at the card's own
            // state, so the cards of a hidden group still count.
            if (auto *card = qobject_cast<CatchupReplyCard *>(cards->itemAt(i)->widget()); card && !card->isHidden())
                ids.append(card->messageId());
        }
        return ids;
    }
    template <typename Card>
    qsizetype shownCount() const
    {
        const QList<Card *> cards = view->findChildren<Card *>();
        // Searches the whole view and not just the groups, so a card left behind somewhere else is
        // counted too.
        return std::count_if(cards.cbegin(), cards.cend(), [this](Card *c) { return c->isVisibleTo(view.get()); });
    }
    QStringList doneOrder() const
    {
        QStringList ids;
        // The done stack is laid out like a group, with its cards in the second item.
        const QLayout *cards = named("catchupDone")->layout()->itemAt(1)->layout();
        for (int i = 0; i < cards->count(); ++i) {
            if (auto *card = qobject_cast<CatchupDoneCard *>(cards->itemAt(i)->widget()); card && !card->isHidden())
                ids.append(card->messageId());
        }
        return ids;
    }
    // Gives null when no widget has both the name and the asked type.
    template <typename T = QWidget>
    T *named(const char *name) const
    {
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    // A 4 s poll is waiting (the chat's own 30 s pull loop sleeps on the same clock).
    bool pollWaits() const { return harness.clock.clock.nextWake(std::chrono::seconds(5)).has_value(); }
    // The widget must exist, since the result is used without a check. Hidden and never built are
    // different cases here.
    bool shown(const char *name) const { return named(name)->isVisibleTo(view.get()); }
    // The tips tell both which chips are offered and which one is chosen, as the chosen one reads
    // "Show all channels".
    QStringList chipTips() const
    {
        QStringList tips;
        for (auto *chip : named("catchupChips")->findChildren<QAbstractButton *>())
            if (chip->isVisibleTo(view.get()))
                tips.append(chip->toolTip());
        return tips;
    }

    // Declared first because the members below are built from it, and so destroyed last.
    ChatViewModelHarness harness;
    // The process-wide model would keep this test's defaults past its end.
    IMessagePermissions permissions{
        IMessagePermissions::Parts{MessagesAutomation::create(), SystemSettingsOpener::create(), QString()},
        harness.env.defaults.store()};
    // Declared after the model it points to, so the override is taken back before that model is
    // destroyed.
    SharedInstance<IMessagePermissions>::ScopedOverride installedPermissions{&permissions};
    FakeJobs jobs;
    // The same order holds here: the override ends while the jobs still exist.
    SharedInstance<ScheduledJobs>::ScopedOverride installedJobs{&jobs};
    // Last, so that the view is destroyed first, while the model, the permissions and the jobs it
    // uses are still alive.
    std::unique_ptr<CatchupView> view;
};

TEST_F(CatchupViewTest, DraftsGoToOneGroupEachAndClearedOnesToTheDoneStack)
{
    showFour();
    EXPECT_EQ(cardsIn(group(0)), QStringList{QStringLiteral("f")});
    EXPECT_EQ(cardsIn(group(1)), QStringList{QStringLiteral("q")});
    EXPECT_EQ(cardsIn(group(2)), QStringList{QStringLiteral("c")}) << "cold wins over flagged";
    EXPECT_EQ(view->findChildren<CatchupDoneCard *>().size(), 1);
    EXPECT_EQ(named<QLabel>("catchupHeadline")->text(), QStringLiteral("3 replies,"))
        << "the cleared one waits no more";
    EXPECT_EQ(named<QLabel>("catchupClearedCount")->text(), QStringLiteral("1"));
    EXPECT_EQ(named<QLabel>("catchupClearedTotal")->text(), QStringLiteral("/ 4"));
    // One cleared draft out of four is 0.25.
    EXPECT_DOUBLE_EQ(named<CatchupProgressBar>("catchupProgressBar")->value(), 0.25);
    EXPECT_EQ(named<QPushButton>("catchupSendAll")->text(), QStringLiteral("Send all 3"));
    EXPECT_FALSE(shown("catchupAllClear"));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(view.get()));
    EXPECT_EQ(ScreenTitle::of(*view), QStringLiteral("Catchup")) << "said as the screen opens";

    // Laid out: the column keeps to 920 wide and the description is never cut.
    for (const int width : {1400, 700}) {
        view->resize(width, 900);
        view->show();
        QApplication::processEvents();
        auto *content = named("catchupContent");
        EXPECT_LE(content->width(), 920) << width;
        // At 1400 the lower limit is min(920, 1360) = 920, which together with the upper limit
        // means exactly 920. At 700 it is 660, so at most 40 pixels go to the margins.
        EXPECT_GE(content->width(), std::min(920, width - 40)) << width;
        auto *description = named<QLabel>("catchupDescription");
        EXPECT_LE(description->width(), 560) << width;
        // The text wraps, so the height it needs depends on the width it got. A shorter label
        // would cut off the last lines.
        EXPECT_GE(description->height(), description->heightForWidth(description->width())) << width;
    }
}

TEST_F(CatchupViewTest, SectionsShowByWhatIsPendingAndCleared)
{
    struct Row
    {
        const char *name;
        QList<ChatMessage> messages;
        bool filters, allClear, done;
        const char *detail;
    };
    const std::vector<Row> rows{
        {"nothing at all",
         {},
         false,
         true,
         false,
         "The Daily Catchup hasn't run yet. Hit “Run Catchup now” above, and drafts will appear here when they're "
         "ready."},
        {"only cleared",
         {message(QStringLiteral("a"),
                  draftOf(QStringLiteral("email"), QStringLiteral("A"), QStringLiteral("quick"), false,
                          QStringLiteral("sent"))),
          message(QStringLiteral("b"),
                  draftOf(QStringLiteral("email"), QStringLiteral("B"), QStringLiteral("quick"), false,
                          QStringLiteral("archived")))},
         true,
         true,
         true,
         "1 reply sent today."},
    };
    for (const Row &row : rows) {
        show(row.messages);
        // Nothing waits in either: the hero says so above "You're all caught up."
        EXPECT_EQ(named<QLabel>("catchupHeadline")->text() + u' ' + named<QLabel>("catchupHeadlineAccent")->text()
                      + u' ' + named<QLabel>("catchupHeadlineRest")->text(),
                  QStringLiteral("Nothing waiting right now."))
            << row.name;
        EXPECT_EQ(shown("catchupFilters"), row.filters) << row.name;
        EXPECT_EQ(shown("catchupAllClear"), row.allClear) << row.name;
        EXPECT_EQ(shown("catchupDone"), row.done) << row.name;
        for (int g = 0; g < 3; ++g)
            EXPECT_FALSE(group(g)->isVisibleTo(view.get())) << row.name;
        // In the second row two drafts are cleared but only one of them was sent; the archived one
        // is not counted as a reply.
        EXPECT_EQ(named<QLabel>("catchupAllClearDetail")->text(), QString::fromUtf8(row.detail)) << row.name;
        // Nor does the sentence under it ask the person to read and send what is not there.
        EXPECT_FALSE(
            named<QLabel>("catchupDescription")->text().contains(QStringLiteral("tweak a word or two, and send —")))
            << row.name;
    }
    // The view is still the one from the last row, in which everything drafted has been cleared.
    EXPECT_TRUE(named<QLabel>("catchupDescription")->text().endsWith(QStringLiteral("You've cleared them all.")));
    EXPECT_TRUE(shown("catchupProgressAndSendAll"));
    // No drafts: no division, no chips, and no "Cleared 0 / 0" beside a Send all that does nothing.
    show({});
    EXPECT_DOUBLE_EQ(named<CatchupProgressBar>("catchupProgressBar")->value(), 0.0);
    EXPECT_TRUE(chipTips().isEmpty());
    EXPECT_FALSE(named<QPushButton>("catchupSendAll")->isEnabled());
    EXPECT_FALSE(shown("catchupProgressAndSendAll"));
}

// The arguments are whether the job ever ran, how many replies were drafted and how many still
// wait. Three drafted with none waiting reads as all cleared, while none drafted reads as nothing
// needed. Only the endings are compared.
TEST(CatchupViewTexts, TheHeroSentenceFollowsWhatIsDraftedAndWaiting)
{
    const struct
    {
        const char *name;
        bool ran;
        qsizetype drafted, waiting;
        const char *ends;
    } rows[] = {
        {"never ran", false, 0, 0, "You read, tweak a word or two, and send."},
        {"waiting", true, 3, 2, "or clear the whole stack at once."},
        {"all cleared", true, 3, 0, "You've cleared them all."},
        {"ran, nothing drafted", true, 0, 0, "nothing needed a reply."},
    };
    for (const auto &row : rows)
        EXPECT_TRUE(CatchupView::description(row.ran, row.drafted, row.waiting).endsWith(QString::fromUtf8(row.ends)))
            << row.name;
}

TEST(CatchupViewTexts, AllClearDetailReadsTheLastRunOnlyWhenNothingWasDrafted)
{
    // The first argument says whether anything was cleared. With nothing cleared, the text turns
    // to the job's last run. The checks cover the words around the time and leave the time itself
    // out.
    const QString ran = CatchupView::allClearDetail(false, 0, QStringLiteral("2026-01-15T14:07:00Z"));
    EXPECT_TRUE(ran.startsWith(QStringLiteral("Nothing needs a reply right now — the Daily Catchup last ran at ")))
        << ran.toStdString();
    EXPECT_TRUE(ran.endsWith(QStringLiteral(". Hit “Run Catchup now” above to check again.")));
    // Fractional seconds are read the same way (the job writes them).
    EXPECT_TRUE(CatchupView::allClearDetail(false, 0, QStringLiteral("2026-01-15T14:07:00.123Z"))
                    .startsWith(QStringLiteral("Nothing")));
    // A last run that cannot be read as a time is treated as no run at all, so the text is the one
    // for a job that has not run yet.
    EXPECT_TRUE(
        CatchupView::allClearDetail(false, 0, QStringLiteral("yesterday")).startsWith(QStringLiteral("The Daily")));
    // Once something has been cleared, the last run no longer matters and only the number sent
    // counts. That number can be 0, for example when every draft was skipped.
    const std::pair<qsizetype, const char *> sent[] = {
        {0, "0 replies sent today."},
        {1, "1 reply sent today."},
        {3, "3 replies sent today."},
    };
    for (const auto &[count, text] : sent)
        EXPECT_EQ(CatchupView::allClearDetail(true, count, QStringLiteral("2026-01-15T14:07:00Z")),
                  QString::fromUtf8(text))
            << count;
    EXPECT_EQ(CatchupView::filterFromRawValue(QStringLiteral("quick")), CatchupView::Filter::quick);
    // Filter names are matched exactly. An unknown one gives no value, so the caller has to choose
    // what to fall back to.
    EXPECT_EQ(CatchupView::filterFromRawValue(QStringLiteral("Quick")), std::nullopt);
}

TEST(CatchupViewTexts, TheHeadlineCountsWhatWaitsInItsOwnNumber)
{
    struct Row
    {
        qsizetype waiting;
        const char *count, *accent, *rest;
    };
    // Zero has wording of its own and 1 is the only singular. The row with 21 makes sure that a
    // number ending in 1 is still plural.
    const Row rows[] = {
        {0, "Nothing", "waiting", "right now."},
        {1, "1 reply,", "drafted", "and waiting."},
        {2, "2 replies,", "drafted", "and waiting."},
        {21, "21 replies,", "drafted", "and waiting."},
    };
    for (const Row &row : rows) {
        const CatchupView::Headline headline = CatchupView::headline(row.waiting);
        EXPECT_EQ(headline.count, QString::fromUtf8(row.count)) << row.waiting;
        EXPECT_EQ(headline.accent, QString::fromUtf8(row.accent)) << row.waiting;
        EXPECT_EQ(headline.rest, QString::fromUtf8(row.rest)) << row.waiting;
    }
}

TEST(CatchupViewTexts, TheProgressFillStaysInsideItsTrack)
{
    struct Row
    {
        double value, width;
    };
    // The value is held between 0 and 1 before it is scaled: 0.25 of 140 is 35, 3 still gives 140
    // and -0.5 gives 0.
    for (const Row row : {Row{-0.5, 0}, Row{0, 0}, Row{0.25, 35}, Row{1, 140}, Row{3, 140}})
        EXPECT_DOUBLE_EQ(CatchupProgressBar::fillWidth(140, row.value), row.width) << row.value;
}

TEST_F(CatchupViewTest, FiltersAndChipsNarrowTheGroups)
{
    showFour();
    struct Row
    {
        const char *name;
        CatchupView::Filter filter;
        std::optional<QString> chip;
        // One entry per group, for the drafts of showFour(). The mails are the flagged "f" and the
        // cold "c", so the email chip shows groups 0 and 2; the sent mail is in no group.
        bool shown[3];
    };
    const std::vector<Row> rows{
        {"flagged only", CatchupView::Filter::flagged, std::nullopt, {true, false, false}},
        {"quick only", CatchupView::Filter::quick, std::nullopt, {false, true, false}},
        {"slack chip", CatchupView::Filter::all, QStringLiteral("slack"), {false, true, false}},
        {"email chip", CatchupView::Filter::all, QStringLiteral("email"), {true, false, true}},
    };
    for (const Row &row : rows) {
        // Tapping the chosen channel again lets go of it. Without this the chip of the row before
        // would still narrow the groups, as setFilter() does not touch it.
        if (view->selectedChannel())
            view->tapChannel(*view->selectedChannel());
        view->setFilter(row.filter);
        if (row.chip)
            view->tapChannel(*row.chip);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(group(g)->isVisibleTo(view.get()), row.shown[g]) << row.name << " group " << g;
    }
}

TEST_F(CatchupViewTest, AChipWhoseLastDraftIsClearedGoesAndEveryChannelShowsAgain)
{
    showFour();
    EXPECT_EQ(chipTips(),
              (QStringList{QStringLiteral("Show only Email drafts"), QStringLiteral("Show only Slack drafts")}))
        << "most drafts first";
    view->tapChannel(QStringLiteral("slack"));
    EXPECT_EQ(chipTips(), (QStringList{QStringLiteral("Show only Email drafts"), QStringLiteral("Show all channels")}));
    // The count follows the chip: of the three pending drafts only "q" came from slack.
    EXPECT_EQ(named<QPushButton>("catchupSendAll")->text(), QStringLiteral("Send all 1"));
    EXPECT_EQ(named<QLabel>("catchupHeadline")->text(), QStringLiteral("1 reply,")) << "what the chip shows";
    // "q" is the only pending slack draft, so clearing it takes away the chip that is still
    // selected.
    harness.vm->updateCatchupDraft(QStringLiteral("q"),
                                   [](CatchupDraftPayload &p) { p.userState = QStringLiteral("skipped"); });
    EXPECT_EQ(chipTips(), QStringList{QStringLiteral("Show only Email drafts")});
    EXPECT_TRUE(group(0)->isVisibleTo(view.get())) << "the stale selection counts as none";
    // A single tap has to select email. If the old selection still counted, nothing could be
    // tapped to remove it, as its chip is gone.
    view->tapChannel(QStringLiteral("email"));
    EXPECT_EQ(chipTips(), QStringList{QStringLiteral("Show all channels")})
        << "a stale selection never blocks another chip";
}

TEST_F(CatchupViewTest, SkippingMovesOneCardAndUndoBringsItBack)
{
    showFour();
    // The pointers are kept to tell later whether the same widgets are still in use.
    CatchupReplyCard *quick = view->card(QStringLiteral("q"));
    CatchupReplyCard *flagged = view->card(QStringLiteral("f"));
    ASSERT_TRUE(quick && flagged);
    quick->findChild<QPushButton *>(QStringLiteral("catchupCardSkip"))->click();
    EXPECT_EQ(view->card(QStringLiteral("f")), flagged) << "an unchanged draft keeps its card";
    // The id is now found only among the done cards; a draft never has both kinds at once.
    EXPECT_EQ(view->card(QStringLiteral("q")), nullptr);
    CatchupDoneCard *skipped = view->doneCard(QStringLiteral("q"));
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->title()->text(), QStringLiteral("Skipped"));
    EXPECT_EQ(skipped->detail()->text(), QStringLiteral("· Quinn · left for later"));
    EXPECT_EQ(view->doneCard(QStringLiteral("s"))->undoButton(), nullptr) << "a sent reply has no undo";
    EXPECT_EQ(view->doneCard(QStringLiteral("s"))->title()->text(), QStringLiteral("Sent to Sam"));
    // Undo is a grey pill as the cards' other secondary actions: nothing of it drawn near-black.
    const QImage undo = skipped->undoButton()->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < undo.height(); ++y) {
        for (int x = 0; x < undo.width(); ++x) {
            if (qAlpha(undo.pixel(x, y)) == 255) // what the grab leaves clear is no ink
                darkest = std::min(darkest, qGray(undo.pixel(x, y)));
        }
    }
    // Takes the darkest opaque pixel, where 0 is black and 255 is white. It may be at most 8
    // levels darker than the muted text colour.
    EXPECT_GE(darkest, qGray(AppColor::muted().rgb()) - 8);

    // The done card gives way to a reply card, so skipped must not be used after this click.
    skipped->undoButton()->click();
    EXPECT_NE(view->card(QStringLiteral("q")), nullptr);
    EXPECT_EQ(view->doneCard(QStringLiteral("q")), nullptr);
}

// Each change on a shown screen moves, adds or drops only the cards it touched: every other card
// keeps its widget, the cards stay in message order in their groups, the done stack in message
// order, and every count follows.
TEST_F(CatchupViewTest, EachChangeTouchesOnlyItsOwnCardAndKeepsOrderAndCounts)
{
    const QString flagged = QStringLiteral("flagged");
    const QString quick = QStringLiteral("quick");
    // The start is {b, f}, {a, c, d} and {e}, with nothing done. Every row below begins where the
    // row before it ended, so rows cannot be reordered or left out on their own.
    show({message(QStringLiteral("a"), draftOf(QStringLiteral("email"), QStringLiteral("A"), quick)),
          message(QStringLiteral("b"), draftOf(QStringLiteral("email"), QStringLiteral("B"), flagged)),
          message(QStringLiteral("c"), draftOf(QStringLiteral("slack"), QStringLiteral("C"), quick)),
          message(QStringLiteral("d"), draftOf(QStringLiteral("email"), QStringLiteral("D"), quick)),
          message(QStringLiteral("e"), draftOf(QStringLiteral("email"), QStringLiteral("E"), quick, true)),
          message(QStringLiteral("f"), draftOf(QStringLiteral("slack"), QStringLiteral("F"), flagged))});
    // Changes the draft in the model and not through a button, so what is tested is that the view
    // follows the model.
    auto setState = [this](const char *id, const char *state) {
        harness.vm->updateCatchupDraft(QString::fromLatin1(id),
                                       [state](CatchupDraftPayload &p) { p.userState = QString::fromLatin1(state); });
    };
    // The position counts all messages, cleared ones included. The six of the start are all still
    // in the list when "x" arrives at 6, so that is the end.
    auto arrive = [this](qsizetype at, const char *id, const QString &group) {
        QList<ChatMessage> messages = harness.vm->messages();
        messages.insert(
            at, message(QString::fromLatin1(id), draftOf(QStringLiteral("email"), QString::fromLatin1(id), group)));
        harness.vm->setMessages(messages);
    };
    auto undo = [this](const char *id) {
        CatchupDoneCard *done = view->doneCard(QString::fromLatin1(id));
        // In a lambda, ASSERT leaves only the lambda. The test itself goes on and the row's checks
        // fail after it.
        ASSERT_TRUE(done && done->undoButton());
        done->undoButton()->click();
    };
    struct Row
    {
        const char *name;
        std::function<void()> change;
        QStringList groups[3];
        QStringList done;
        QStringList created; // pending ids whose card is new after the change
    };
    const std::vector<Row> rows{
        {"skip a middle card", [&] { setState("c", "skipped"); }, {{"b", "f"}, {"a", "d"}, {"e"}}, {"c"}, {}},
        {"skip the first card", [&] { setState("a", "skipped"); }, {{"b", "f"}, {"d"}, {"e"}}, {"a", "c"}, {}},
        {"undo brings it back in place", [&] { undo("c"); }, {{"b", "f"}, {"c", "d"}, {"e"}}, {"a"}, {"c"}},
        {"a draft arriving last", [&] { arrive(6, "x", quick); }, {{"b", "f"}, {"c", "d", "x"}, {"e"}}, {"a"}, {"x"}},
        {"a draft arriving first",
         [&] { arrive(0, "w", flagged); },
         {{"w", "b", "f"}, {"c", "d", "x"}, {"e"}},
         {"a"},
         {"w"}},
        {"sending one", [&] { setState("d", "sent"); }, {{"w", "b", "f"}, {"c", "x"}, {"e"}}, {"a", "d"}, {}},
        {"a draft leaving the list",
         [&] {
             QList<ChatMessage> messages = harness.vm->messages();
             // The message itself is removed, so unlike a skipped draft it must not turn up in the
             // done stack, which stays {a, d}.
             messages.removeIf([](const ChatMessage &m) { return m.id == QLatin1String("b"); });
             harness.vm->setMessages(messages);
         },
         {{"w", "f"}, {"c", "x"}, {"e"}},
         {"a", "d"},
         {}},
        {"the last of a group goes",
         [&] { setState("e", "skipped"); },
         {{"w", "f"}, {"c", "x"}, {}},
         {"a", "d", "e"},
         {}},
    };

    // The card of each pending draft as it was before the row's change. An equal pointer
    // afterwards means that the widget was kept and not rebuilt.
    QHash<QString, CatchupReplyCard *> before;
    for (const char *id : {"a", "b", "c", "d", "e", "f"})
        before.insert(QString::fromLatin1(id), view->card(QString::fromLatin1(id)));
    for (const Row &row : rows) {
        row.change();
        // Lets work that the change has put off to the event loop finish before anything is read.
        QApplication::processEvents();
        qsizetype pending = 0;
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(cardOrder(g), row.groups[g]) << row.name << " group " << g;
            EXPECT_EQ(group(g)->isVisibleTo(view.get()), !row.groups[g].isEmpty()) << row.name << " group " << g;
            EXPECT_EQ(group(g)->findChild<QLabel *>(QStringLiteral("catchupGroupCount"))->text(),
                      QString::number(row.groups[g].size()))
                << row.name << " group " << g;
            // The pending count runs 5, 4, 5, 6, 7, 6, 5, 4 over the rows. It never reaches 1, so
            // the plural headline below fits every row.
            pending += row.groups[g].size();
        }
        EXPECT_EQ(doneOrder(), row.done) << row.name;
        EXPECT_EQ(named<QLabel>("catchupHeadline")->text(), QStringLiteral("%1 replies,").arg(pending)) << row.name;
        EXPECT_EQ(named<QLabel>("catchupClearedCount")->text(), QString::number(row.done.size())) << row.name;
        EXPECT_EQ(named<QPushButton>("catchupSendAll")->text(), QStringLiteral("Send all %1").arg(pending)) << row.name;
        QHash<QString, CatchupReplyCard *> now;
        for (int g = 0; g < 3; ++g) {
            for (const QString &id : row.groups[g]) {
                now.insert(id, view->card(id));
                // A new card only has to exist. There is no earlier card to compare it with, since
                // a draft that was cleared or absent has no entry in before.
                if (row.created.contains(id))
                    EXPECT_NE(now.value(id), nullptr) << row.name << " " << id.toStdString();
                else
                    EXPECT_EQ(now.value(id), before.value(id))
                        << row.name << ": " << id.toStdString() << " kept its card";
            }
        }
        // Nothing left showing of the cards that went.
        EXPECT_EQ(shownCount<CatchupReplyCard>(), now.size()) << row.name;
        EXPECT_EQ(shownCount<CatchupDoneCard>(), row.done.size()) << row.name;
        // The next row compares with this state. "c" drops out here when it is skipped, and its
        // card after the undo is therefore listed as created.
        before = now;
    }
}

TEST_F(CatchupViewTest, SendAllSendsTheSendableWarmDraftsOneAfterAnother)
{
    // Only "l1" and "l4" may go out: "cold" is held back for being cold and "manual" because its
    // target is not sendable.
    show({message(QStringLiteral("l1"), linearDraft(QStringLiteral("LIN-1"))),
          message(QStringLiteral("cold"), linearDraft(QStringLiteral("LIN-2"), true)),
          message(QStringLiteral("manual"), linearDraft(QStringLiteral("LIN-3"), false, false)),
          message(QStringLiteral("l4"), linearDraft(QStringLiteral("LIN-4")))});
    EXPECT_EQ(named<QPushButton>("catchupSendAll")->text(), QStringLiteral("Send all 4"))
        << "the count is of every pending draft";
    // The first send fails; the pass goes on.
    devbackend::scriptSendAnswers(harness.backend, "POST /v1/send", {{500, R"({"error":"down"})"}});
    named<QPushButton>("catchupSendAll")->click();
    // The second request must come although the first one is answered with 500.
    ASSERT_TRUE(harness.waitForRequest("POST", "/v1/send", 2));
    // The request reaching the backend does not yet mean that the model has the answer. Waiting
    // for "l4" to turn to sent makes sure the pass has dealt with it.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto drafts = harness.vm->catchupDrafts();
        return std::any_of(drafts.begin(), drafts.end(), [](const auto &d) {
            return d.first.id == QStringLiteral("l4") && d.second.userState == QStringLiteral("sent");
        });
    }));
    // The ids are read in the order in which the backend got them, which shows that the drafts
    // went out in message order.
    QStringList issues;
    for (const auto &seen : harness.backend.requests()) {
        if (seen.path == "/v1/send")
            issues.append(QString::fromUtf8(seen.body.c_str()).contains(QStringLiteral("LIN-1"))
                              ? QStringLiteral("LIN-1")
                              : QStringLiteral("other"));
    }
    EXPECT_EQ(issues, (QStringList{QStringLiteral("LIN-1"), QStringLiteral("other")}));
    EXPECT_EQ(harness.requestsTo("POST", "/v1/send"), 2) << "cold and manual drafts stay for the user";
}

TEST_F(CatchupViewTest, RunNowWaitsForTheJobsNextRunAndThenComesBack)
{
    // Set before the view is built, so that the button is enabled from the start.
    jobs.current = {catchupJob(std::nullopt)};
    showFour();
    auto *runNow = named<QPushButton>("catchupRunNow");
    ASSERT_TRUE(runNow->isEnabled());
    EXPECT_EQ(runNow->text(), QStringLiteral("Run Catchup now"));
    // The first refresh still tells of no run, and the second brings a first last-run time. Going
    // from no time to some time has to count as the run being over.
    jobs.afterRefresh = {{catchupJob(std::nullopt)}, {catchupJob(QStringLiteral("2026-01-15T09:00:08.5Z"))}};
    // Keyboard focus can be checked only in an active window.
    ASSERT_TRUE(showActive(*view));
    runNow->setFocus();
    runNow->click();
    EXPECT_TRUE(view->isRunning());
    EXPECT_EQ(runNow->text(), QStringLiteral("Running Catchup…"));
    // The button keeps the keyboard while it runs, and a second press starts nothing.
    EXPECT_EQ(QApplication::focusWidget(), runNow);
    runNow->click();
    EXPECT_EQ(jobs.runs, QStringList{QStringLiteral("job-1")});
    // Two polls: the first sees no run yet, the second sees the first last-run time. The clock moves on
    // whenever a sleep waits, not a fixed number of times: another sleeper of the same clock (the Messages
    // scan beside the run) may be the one waiting when the run's own poll has not slept yet.
    for (int advance = 0; advance < 20 && view->isRunning(); ++advance) {
        // Waits for a sleeper before each advance, as time moved with nobody asleep would help no
        // one. At most 20 × 4 s = 80 s pass here, well short of the 180 s after which a run gives
        // up, so giving up cannot be taken for success.
        ASSERT_TRUE(processEventsUntil([&] { return pollWaits() || !view->isRunning(); })) << advance;
        if (view->isRunning())
            harness.clock.clock.advance(std::chrono::seconds(4));
    }
    ASSERT_TRUE(processEventsUntil([&] { return !view->isRunning(); }));
    // It waited past the poll that saw no run (a poll may land before the store has taken the answer).
    EXPECT_GE(jobs.refreshes, 2);
    EXPECT_TRUE(runNow->isEnabled());
    EXPECT_EQ(runNow->text(), QStringLiteral("Run Catchup now"));
    EXPECT_EQ(QApplication::focusWidget(), runNow);
    // What the run changed is said: the new last-run line and what it found.
    ASSERT_TRUE(processEventsUntil([&] { return !view->announcer().isGathering(); }));
    const QString said = view->announcer().lastAnnouncement();
    // The announcement begins with the status line as it reads after the run, so the text on
    // screen and the spoken one agree.
    EXPECT_TRUE(said.startsWith(named<QLabel>("catchupStatusLine")->text())) << said.toStdString();
}

// A job that has not run yet tells its own next run; the line never claims a schedule it lacks.
TEST_F(CatchupViewTest, BeforeItsFirstRunTheStatusLineTellsTheJobsNextRun)
{
    ScheduledJobSummary daily = catchupJob(std::nullopt);
    // The time carries no zone. The check below expects it to be read as 08:00 UTC and then shown
    // in the system's own zone.
    daily.nextFireAt = QStringLiteral("2026-01-16T08:00");
    jobs.current = {daily};
    showFour();
    EXPECT_EQ(named<QLabel>("catchupStatusLine")->text(),
              CatchupRunStatus::statusLine(std::nullopt, QLocale(), QTimeZone::systemTimeZone(),
                                           QDateTime(QDate(2026, 1, 16), QTime(8, 0), QTimeZone::utc())));
    EXPECT_TRUE(named<QLabel>("catchupStatusLine")->text().contains(QStringLiteral("next run")));
}

// A daily job is never said to run every few hours, and nothing claims a run that has not happened.
TEST_F(CatchupViewTest, TheScreenSaysTheJobsOwnScheduleAndClaimsNoRunBeforeTheFirst)
{
    ScheduledJobSummary daily = catchupJob(std::nullopt);
    // In cron order this is minute 0 of hour 8 on every day, which the screen has to put as "every
    // day at 8:00".
    daily.schedule = QStringLiteral("0 8 * * *");
    jobs.current = {daily};
    // With no drafts the all-clear text matters as well, so both places that tell the schedule can
    // be read from one view.
    show({});
    const QString status = named<QLabel>("catchupStatusLine")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("every day at 8:00"))) << status.toStdString();
    const QString detail = named<QLabel>("catchupAllClearDetail")->text();
    EXPECT_TRUE(detail.contains(QStringLiteral("every day at 8:00"))) << detail.toStdString();
    for (const QString &text : {status, detail, named<QLabel>("catchupDescription")->text()})
        EXPECT_FALSE(text.contains(QStringLiteral("4 hours"))) << text.toStdString();
    EXPECT_FALSE(named<QLabel>("catchupDescription")->text().startsWith(QStringLiteral("I went through")));
    // The screen cannot tell which sources are connected, so it names none.
    EXPECT_FALSE(named<QLabel>("catchupSubtitle")->text().contains(QStringLiteral("iMessage")));

    // A last-run time is all that changes. With it the description may say that the drafts were
    // gone through.
    jobs.current = {catchupJob(QStringLiteral("2026-01-15T09:00:00Z"))};
    show({});
    EXPECT_TRUE(named<QLabel>("catchupDescription")->text().startsWith(QStringLiteral("I went through")));
}

TEST_F(CatchupViewTest, AJobListThatArrivesAfterTheFirstShowingIsShown)
{
    showFour();
    // No job is known yet, so there is nothing the button could start.
    EXPECT_FALSE(named<QPushButton>("catchupRunNow")->isEnabled());
    jobs.afterRefresh = {{catchupJob(QStringLiteral("2026-01-15T09:00:00Z"))}};
    // The job list is empty, so appearing asks for it. A list that already has jobs is not
    // refreshed here.
    view->appear();
    ASSERT_TRUE(processEventsUntil([&] { return jobs.refreshes == 1; }));
    // The refresh is counted before the view has taken in its result. The condition never holds,
    // so this simply lets events run a little longer.
    processEventsUntil([] { return false; }, 20);
    EXPECT_TRUE(named<QPushButton>("catchupRunNow")->isEnabled());
    EXPECT_EQ(named<QLabel>("catchupStatusLine")->text(),
              CatchupRunStatus::statusLine(QStringLiteral("2026-01-15T09:00:00Z")));
}

TEST_F(CatchupViewTest, RunNowGivesUpAfterItsDeadlineAndNeedsAJob)
{
    showFour();
    EXPECT_FALSE(named<QPushButton>("catchupRunNow")->isEnabled()) << "no catch-up job loaded";
    // Called directly, past the disabled button: without a job it has to return without entering
    // the running state.
    view->runCatchupNow();
    EXPECT_FALSE(view->isRunning());

    jobs.current = {catchupJob(QStringLiteral("2026-01-15T08:00:00Z"))};
    // Setting the list by hand tells nobody, so the view has to be told to read it again.
    view->render();
    view->runCatchupNow();
    int polls = 0;
    // The limit of 60 lies above the expected 45, so a run that never gives up fails the test
    // instead of hanging it.
    while (view->isRunning() && polls < 60) {
        ASSERT_TRUE(processEventsUntil([&] { return pollWaits() || !view->isRunning(); }));
        if (!view->isRunning())
            break;
        harness.clock.clock.advance(std::chrono::seconds(4));
        ++polls;
    }
    EXPECT_FALSE(view->isRunning());
    // No new list is prepared, so the last run stays at 08:00 in every poll, and 180 / 4 = 45
    // polls fit before the deadline.
    EXPECT_EQ(polls, 45) << "180 s of 4 s polls when the run never moves";
}

TEST_F(CatchupViewTest, TheInitialSyncPollsOnlyWhileTheScreenIsEmpty)
{
    jobs.current = {catchupJob(std::nullopt)};
    show({});
    // The screen has no drafts, which is what makes it start polling.
    view->appear();
    // One poll, then the job reports a run without drafts: the wait ends.
    jobs.afterRefresh = {{catchupJob(QStringLiteral("2026-01-15T09:00:02Z"))}};
    ASSERT_TRUE(processEventsUntil([&] { return pollWaits(); }));
    harness.clock.clock.advance(std::chrono::seconds(4));
    // The job list was filled from the start, so appearing did not refresh it and this refresh
    // comes from the poll.
    ASSERT_TRUE(processEventsUntil([&] { return jobs.refreshes >= 1; }));
    // Gives another poll the chance to start before its absence is checked. The wait is limited,
    // so it ends even though the condition should never hold.
    processEventsUntil([&] { return pollWaits(); }, 50);
    EXPECT_FALSE(pollWaits()) << "the job ran: no further polls";

    // Shown again: the sync does not start again.
    const int refreshes = jobs.refreshes;
    // Still no drafts, but the first sync is over and appearing again must not begin another.
    view->appear();
    processEventsUntil([&] { return pollWaits(); }, 50);
    EXPECT_FALSE(pollWaits());
    EXPECT_EQ(jobs.refreshes, refreshes) << "the job list is not empty, so it is not refreshed either";
}

TEST_F(CatchupViewTest, BannersFollowTheJobAndTheMessagesState)
{
    ScheduledJobSummary failed = catchupJob(QStringLiteral("2026-01-15T08:00:00Z"), QStringLiteral("error"));
    // Has no full stop at its end; the banner adds one before it goes on with "Existing drafts".
    failed.lastRunError = QStringLiteral("The mail server didn't answer");
    jobs.current = {failed};
    showFour();
    EXPECT_TRUE(shown("catchupRunFailedBanner"));
    // The failed run says why before what to do.
    const auto *reason = named("catchupRunFailedBanner")->findChild<QLabel *>(QStringLiteral("catchupBannerDetail"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("The mail server didn't answer. Existing drafts")))
        << reason->text().toStdString();
    auto *banner = named("catchupMessagesBanner");
    EXPECT_FALSE(banner->isVisibleTo(view.get()));
    struct Row
    {
        IMessageCatchupStatus status;
        // The Messages setup is the way on from a database that can no longer be opened, too.
        QString button;
    };
    for (const Row &row :
         {Row{IMessageCatchupStatus::noFullDiskAccess, QStringLiteral("Open Messages setup")},
          Row{IMessageCatchupStatus::setupIncomplete, QString()}, Row{IMessageCatchupStatus::consentOff, QString()},
          Row{IMessageCatchupStatus::notConnected, QStringLiteral("Connect iMessage")}}) {
        SCOPED_TRACE(IMessageCatchupStatusCopy::caseName(row.status).toStdString());
        // All states are set on the same view one after another, so the banner has to update its
        // text and its button in place.
        harness.vm->setIMessageCatchupStatus(row.status);
        EXPECT_TRUE(banner->isVisibleTo(view.get()));
        auto *detail = banner->findChild<QLabel *>(QStringLiteral("catchupBannerDetail"));
        // A status without a text of its own is expected to leave the label empty.
        EXPECT_EQ(detail->text(), IMessageCatchupStatusCopy::detail(row.status).value_or(QString()));
        auto *button = banner->findChild<QPushButton *>();
        // Two of the states offer no action. For them the button is still there but hidden, so one
        // left over from the state before would be noticed.
        EXPECT_EQ(button->isVisibleTo(view.get()), !row.button.isEmpty());
        if (!row.button.isEmpty()) {
            EXPECT_EQ(button->text(), row.button);
        }
    }
    // No sheet on this computer: the request is handled as closed at once.
    banner->findChild<QPushButton *>()->click();
    // The last state of the loop is still set, so the click above was on "Connect iMessage".
    EXPECT_FALSE(view->showingIMessageConnect());
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(view.get()));
}

TEST_F(CatchupViewTest, DiscussKeepsWhatTheUserHadTyped)
{
    showFour();
    harness.vm->composer().setText(QStringLiteral("half a thought"));
    view->card(QStringLiteral("q"))->findChild<QPushButton *>(QStringLiteral("catchupCardDiscuss"))->click();
    EXPECT_EQ(harness.vm->composer().text(), QStringLiteral("half a thought"));
    // The thread changes to the assistant while the composer keeps its text, so opening a
    // discussion must not put its own words over what was typed.
    EXPECT_EQ(harness.vm->currentThreadId(), ChatSession::assistantId);
}

TEST_F(CatchupViewTest, ALiveRegenerateBehindTheAssistantGateChangesNothingAndShowsNoFailure)
{
    CatchupDraftPayload options = draftOf(QStringLiteral("slack"), QStringLiteral("Quinn"));
    // Options without an alternative send regenerate() down the live path, the only one that would
    // ask the backend.
    options.draftOptions = QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
    show({message(QStringLiteral("o"), options)});
    bool asked = false;
    // Returning true holds the request back. The flag shows that the gate was really asked and
    // that the quiet result does not come from nothing having happened.
    harness.vm->assistantGate = [&asked] {
        asked = true;
        return true;
    };
    CatchupReplyCard *card = view->card(QStringLiteral("o"));
    card->regenerate();
    ASSERT_TRUE(processEventsUntil([&] { return !card->regenInFlight(); }));
    EXPECT_TRUE(asked);
    // Being held back is not a failure, so the card ends its wait without showing the error line.
    EXPECT_FALSE(card->regenFailed());
    EXPECT_EQ(harness.requestsTo("POST", "/chat/catchup/rewrite"), 0);
}

} // namespace
