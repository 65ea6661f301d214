/*
 * Checks the assistant's opening view from its rules up to the pane that hosts it. Counts become
 * handled rows, a brief turns the rows into a greeting, narration and card, and the thread pane
 * picks the brief's style by whether messages are there when the thread opens. The wording about
 * time away depends on a last-seen time kept in a settings store, so the brief tests use a
 * temporary store and pass their own clock time. The later tests measure the capability cards in a
 * shown widget, in the cards' or the strip's own coordinates.
 */
#include "app/Main/Thread/AssistantBrief.h"
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Thread/CapabilityShowcase.h"
#include "app/Main/Thread/FrontDoorRules.h"
#include "app/Main/Thread/ThreadPane.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/CutTexts.h"
#include "tests/support/TempFixtures.h"
#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

QStringList leads(const QList<FrontDoor::HandledRow> &rows)
{
    QStringList out;
    for (const FrontDoor::HandledRow &row : rows)
        out << row.lead;
    return out;
}

// Covers the wording, order and target of the rows. A count of zero gives no row, and a count of
// one takes the singular, as in "1 reply" against "2 replies".
TEST(FrontDoorRules, HandledRowsInOrderOnlyForPositiveCounts)
{
    EXPECT_TRUE(FrontDoor::handledRows({}).isEmpty());
    const FrontDoor::Counts one{1, 0, 0, 0, 0};
    const auto rows = FrontDoor::handledRows(one);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].lead, QStringLiteral("1 reply"));
    EXPECT_EQ(rows[0].rest, QStringLiteral("drafted and waiting for your ok"));
    EXPECT_EQ(rows[0].count, 1);
    EXPECT_EQ(rows[0].go, QStringLiteral("Open Catchup"));
    EXPECT_EQ(rows[0].opens, FrontDoor::Screen::catchup);

    // The fourth count, 4, gets no row of its own and shows up only in needsCount, which is 2 + 3
    // + 4 = 9. The single reminder and the two helpers have rows but do not add to that sum.
    const FrontDoor::Counts many{2, 3, 1, 4, 2};
    EXPECT_EQ(leads(FrontDoor::handledRows(many)),
              (QStringList{QStringLiteral("2 replies"), QStringLiteral("3 tasks"), QStringLiteral("1 reminder"),
                           QStringLiteral("2 helpers")}));
    EXPECT_EQ(FrontDoor::needsCount(many), 2 + 3 + 4) << "reminders needing attention, not today's";
    // Ids differ even between rows made from equal counts, so an id must not be used to recognise
    // a row across two calls.
    EXPECT_NE(FrontDoor::handledRows(one)[0].id, rows[0].id) << "every call makes new rows";
}

// A helper counts when it is enabled, has no kind set in these cases, ended with "posted" and has
// a readable time less than a day old. Each of the failing rows breaks one of these conditions.
TEST(FrontDoorRules, HelpersThatRanTable)
{
    // Noon UTC on 10 March is the reference: 13:00 on the 9th is 23 hours back and counts, 11:00
    // on the 9th is 25 hours back and does not. A time ahead of the reference counts as well.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    auto job = [](bool enabled, std::optional<QString> kind, std::optional<QString> result, std::optional<QString> at) {
        return FrontDoor::HelperJob{enabled, std::move(kind), std::move(result), std::move(at)};
    };
    struct Row
    {
        const char *name;
        FrontDoor::HelperJob job;
        int counts;
    };
    const Row rows[] = {
        {"23 hours ago", job(true, std::nullopt, QStringLiteral("posted"), QStringLiteral("2026-03-09T13:00:00.250Z")),
         1},
        {"without fractions", job(true, std::nullopt, QStringLiteral("posted"), QStringLiteral("2026-03-09T13:00:00Z")),
         1},
        {"in the future", job(true, std::nullopt, QStringLiteral("posted"), QStringLiteral("2026-03-11T13:00:00Z")), 1},
        {"25 hours ago", job(true, std::nullopt, QStringLiteral("posted"), QStringLiteral("2026-03-09T11:00:00Z")), 0},
        {"disabled", job(false, std::nullopt, QStringLiteral("posted"), QStringLiteral("2026-03-10T11:00:00Z")), 0},
        {"catch-up run",
         job(true, QStringLiteral("catchup"), QStringLiteral("posted"), QStringLiteral("2026-03-10T11:00:00Z")), 0},
        {"other result", job(true, std::nullopt, QStringLiteral("skipped"), QStringLiteral("2026-03-10T11:00:00Z")), 0},
        {"unreadable time", job(true, std::nullopt, QStringLiteral("posted"), QStringLiteral("yesterday")), 0},
        {"no offset", job(true, std::nullopt, QStringLiteral("posted"), QStringLiteral("2026-03-10T11:00:00")), 0},
        {"never ran", job(true, std::nullopt, QStringLiteral("posted"), std::nullopt), 0},
    };
    // Each job is passed in a list of its own, so the result can only be 0 or 1 and a failure
    // names the single row that caused it.
    for (const Row &row : rows)
        EXPECT_EQ(FrontDoor::helpersThatRan({row.job}, now), row.counts) << row.name;
}

TEST(AssistantBrief, GreetingFlourishAndSubheadFollowTheRows)
{
    ScopedTempDefaults defaults;
    const QDateTime nine(QDate(2026, 3, 10), QTime(9, 0));
    // No rows but a needs count of 3: the card depends on the rows alone, so there is none.
    AssistantBrief idle(QStringLiteral("Marlo"), {}, 3, AssistantBrief::Style::bubble, nine);
    idle.resolveWindow(defaults.store());
    const QString line = idle.greeting()->findChild<QLabel *>(QStringLiteral("briefGreetingLine"))->text();
    EXPECT_TRUE(line.contains(QStringLiteral("Good morning, Marlo.")));
    // The line may hold the apostrophe as an HTML entity or as the plain character, and either
    // form is accepted.
    EXPECT_TRUE(line.contains(QStringLiteral("What&#x27;s first?")) || line.contains(QStringLiteral("What's first?")));
    EXPECT_EQ(idle.greeting()->shownSubhead(),
              QStringLiteral("I'm Ondi — tell me what you'd like to do, or just talk."));
    EXPECT_EQ(idle.card(), nullptr);

    // The needs count is handed in apart from the rows. Two tasks are listed, yet a count of 0 is
    // what makes the narration end with nothing needing the reader.
    AssistantBrief bubble(std::nullopt, FrontDoor::handledRows({0, 2, 0, 0, 0}), 0, AssistantBrief::Style::bubble,
                          nine);
    bubble.resolveWindow(defaults.store());
    EXPECT_TRUE(bubble.narrationText().endsWith(QStringLiteral("Nothing needs you right now.")));
    ASSERT_TRUE(bubble.card());

    // The standalone style has no narration even though it is given the same rows and therefore
    // still has a card.
    AssistantBrief standalone(std::nullopt, FrontDoor::handledRows({0, 2, 0, 0, 0}), 2,
                              AssistantBrief::Style::standalone, nine);
    EXPECT_EQ(standalone.narrationText(), QString());
    EXPECT_TRUE(standalone.card());
}

TEST(AssistantBrief, TheWindowIsWorkedOutOnceFromTheLastBrief)
{
    ScopedTempDefaults defaults;
    const QDateTime evening(QDate(2026, 3, 9), QTime(23, 0));
    const auto rows = FrontDoor::handledRows({1, 0, 0, 0, 0});
    // This brief finds an empty store and leaves 23:00 behind as the last-seen time, which the
    // next one measures from.
    AssistantBrief first(std::nullopt, rows, 1, AssistantBrief::Style::bubble, evening);
    first.resolveWindow(defaults.store());
    EXPECT_EQ(first.window().eyebrow, QStringLiteral("TODAY")) << "a fresh machine";
    EXPECT_EQ(first.card()->titleText(), QStringLiteral("WHERE THINGS STAND"));

    const QDateTime morning(QDate(2026, 3, 10), QTime(4, 30));
    AssistantBrief next(std::nullopt, rows, 1, AssistantBrief::Style::bubble, morning);
    next.resolveWindow(defaults.store());
    // The second call must change nothing. If it read the store again it would find 04:30, written
    // by the first call, and the overnight window of five and a half hours would shrink to none.
    next.resolveWindow(defaults.store());
    EXPECT_EQ(next.window().eyebrow, QStringLiteral("WHILE YOU SLEPT"));
    EXPECT_EQ(next.card()->titleText(), QStringLiteral("HANDLED WHILE YOU WERE AWAY"));
    EXPECT_TRUE(next.narrationText().startsWith(QStringLiteral("While you were away, I")));
    EXPECT_TRUE(next.greeting()->shownSubhead().startsWith(QStringLiteral("I looked after a few things")));
    // previousAndTouch returns the time stored before it writes its own, so this reads back what
    // the brief left. It also writes, so it belongs at the end.
    EXPECT_EQ(CosLastSeen::previousAndTouch(morning, defaults.store()), morning) << "touched once";
}

// The greeting mixes a sans line with a taller serif flourish; the subhead (the longer words of a
// return after a while away) wraps under it, narrower than the brief.
TEST(AssistantBrief, TheGreetingAndSubheadShowTheirDescendersAtEveryWidth)
{
    const auto rows = FrontDoor::handledRows({1, 0, 0, 0, 0});
    for (const int width : {900, 640, 420}) {
        // A new store for each width; otherwise the time left by the previous round would replace
        // the 23:00 start that the longer subhead needs.
        ScopedTempDefaults defaults;
        // A throwaway brief whose only use is to record 23:00 in the store. The one under test
        // then opens at 14:05 the next day, a little over 15 hours later.
        AssistantBrief(std::nullopt, rows, 1, AssistantBrief::Style::bubble, QDateTime(QDate(2026, 3, 9), QTime(23, 0)))
            .resolveWindow(defaults.store());
        AssistantBrief brief(QStringLiteral("Marlo"), rows, 1, AssistantBrief::Style::standalone,
                             QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
        brief.resolveWindow(defaults.store());
        // Stops the test if the short subhead is shown, since that one might fit and the check for
        // cut text would then prove little.
        ASSERT_TRUE(brief.greeting()->shownSubhead().startsWith(QStringLiteral("I looked after a few things")));
        showLaidOut(brief, width);
        EXPECT_EQ(cutTexts(*brief.greeting()), QStringList()) << width;
    }
}

// Dividers stand between rows only, so three rows have two. The zero counts at the end add neither
// a row nor a divider.
TEST(HandledCard, RowsDividersAndTaps)
{
    const auto rows = FrontDoor::handledRows({2, 3, 1, 0, 0});
    HandledCard card(rows, QStringLiteral("Where things stand"), QStringLiteral("SINCE 3h AGO"));
    EXPECT_EQ(card.rowViews().size(), 3);
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("handledDivider")).size(), 2);
    EXPECT_EQ(card.eyebrowText(), QStringLiteral("SINCE 3h AGO"));
    QSignalSpy opened(&card, &HandledCard::openRequested);
    // Index 1 is the tasks row, as the order is replies, tasks, reminders. The signal must carry
    // that row's own screen, not the first one's.
    static_cast<QAbstractButton *>(card.rowViews().at(1))->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().at(0).value<FrontDoor::Screen>(), FrontDoor::Screen::tasks);
}

// Walks one pane from empty to its first message, then opens a second pane that has a message from
// the start. The two end in the same list but with different brief styles.
TEST(ThreadPaneFrontDoor, TheEmptyAssistantThreadThenItsFirstMessage)
{
    ScopedTempDefaults defaults;
    PaneFixture f;
    f.pane.setThread(paneThread(ChatSession::assistantId, std::nullopt));
    ASSERT_EQ(f.pane.area(), ThreadPane::Area::frontDoor);
    ASSERT_TRUE(f.pane.brief());
    EXPECT_EQ(f.pane.brief()->style(), AssistantBrief::Style::standalone);
    auto *strip = f.pane.findChild<SuggestionStrip *>();
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->chips().size(), 3);
    QSignalSpy sent(&f.pane, &ThreadPane::suggestionSent);
    strip->chips().first()->click();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.first().at(0).toString(), QStringLiteral("What's on my plate today?"));
    // The examples span the column as the setup strip above them does, however wide the window.
    f.pane.resize(1400, 800);
    QCoreApplication::processEvents();
    const auto *showcase = f.pane.findChild<CapabilityShowcase *>();
    const auto *setup = f.pane.findChild<SetupStrip *>();
    ASSERT_TRUE(showcase && setup);
    EXPECT_GT(showcase->width(), 720);
    EXPECT_EQ(showcase->width(), setup->width());

    // The message arrives after the front door was shown, so the area changes to the list while
    // the brief keeps its standalone style.
    f.pane.setMessages({paneMessage(QStringLiteral("a1"), ChatSession::assistantId, 0)});
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::list);
    ASSERT_TRUE(f.pane.brief());
    EXPECT_EQ(f.pane.brief()->style(), AssistantBrief::Style::standalone) << "the pane remembers its front door";

    PaneFixture fresh;
    // Here the messages come together with the thread, so the front door is not shown first: the
    // brief is a bubble and there is no suggestion strip.
    fresh.pane.setThread(paneThread(ChatSession::assistantId, std::nullopt),
                         QList<ChatMessage>{paneMessage(QStringLiteral("a1"), ChatSession::assistantId, 0)});
    ASSERT_TRUE(fresh.pane.brief());
    EXPECT_EQ(fresh.pane.brief()->style(), AssistantBrief::Style::bubble);
    EXPECT_FALSE(fresh.pane.findChild<SuggestionStrip *>());
}

} // namespace

namespace {

TEST(CapabilityShowcase, SixFixedCardsHandTheirPromptOn)
{
    CapabilityShowcase showcase;
    const QList<VignetteCard *> cards = showcase.cards();
    ASSERT_EQ(cards.size(), 6);
    // Ids are collected in card order and compared as whole lists, so an extra user line, cart or
    // lock on another card fails just as a missing one does.
    QStringList withUserLine;
    QStringList withCart;
    QStringList locked;
    for (VignetteCard *card : cards) {
        EXPECT_EQ(card->size(), VignetteCard::cardSize);
        if (card->vignette().userLine)
            withUserLine << card->vignette().id;
        if (card->findChild<QWidget *>(QStringLiteral("cartMock")))
            withCart << card->vignette().id;
        if (card->findChild<QLabel *>(QStringLiteral("punchLock")))
            locked << card->vignette().id;
    }
    EXPECT_EQ(withUserLine, (QStringList{QStringLiteral("dinner"), QStringLiteral("meeting")}));
    EXPECT_EQ(withCart, QStringList{QStringLiteral("dinner")});
    EXPECT_EQ(locked, QStringList{QStringLiteral("vault")});
    EXPECT_EQ(cards.at(1)->accessibleName(),
              QStringLiteral("Inbox, drafted. Draft replies to anything in my inbox that needs one"));
    EXPECT_EQ(cards.at(1)->accessibleDescription(), QStringLiteral("Puts this in your message, ready to send"))
        << "what a press does, in words that fit a key as well as a click";

    QSignalSpy picked(&showcase, &CapabilityShowcase::picked);
    cards.at(2)->click();
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.first().at(0).toString(), QStringLiteral("Find 30 minutes with Renko this week and book it"));
}

// Each card's texts lie inside its insets at their full height (descenders included), and none lies
// over another; a text longer than its lines is cut with an ellipsis, not in the middle of a line.
TEST(CapabilityShowcase, EveryCardShowsItsTextsWhole)
{
    CapabilityShowcase showcase;
    showcase.resize(720, showcase.sizeHint().height());
    showcase.show(); // lays the cards out
    for (VignetteCard *card : showcase.cards()) {
        const std::string id = card->vignette().id.toStdString();
        // The insets are 13 at the left and right, 12 at the top and 11 at the bottom. Areas below
        // are mapped into the card's coordinates so they can be compared with this rectangle.
        const QRect inside = card->rect().adjusted(13, 12, -13, -11);
        QList<std::pair<QString, QRect>> placed;
        for (QWidget *child : card->findChildren<QWidget *>()) {
            // Asks about visibility relative to the card, so a card scrolled out of the strip is
            // still measured while texts hidden inside it are left out.
            if (!child->isVisibleTo(card))
                continue;
            const QRect area(child->mapTo(card, QPoint()), child->size());
            QString text;
            int needed = 0;
            if (auto *label = qobject_cast<QLabel *>(child)) {
                text = label->text();
                // A wrapping label's height depends on the width it was given, so it is asked for
                // that width. A single-line label has a fixed size hint, and only there does the
                // width need its own check.
                needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                if (!label->wordWrap()) {
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << id << ": \"" << text.toStdString() << "\" is cut";
                }
            } else if (auto *lines = qobject_cast<LineLimitedText *>(child)) {
                text = lines->text();
                // At least one full line of the font is demanded, even if the widget reports less
                // for its width.
                needed = std::max(lines->heightForWidth(lines->width()), QFontMetrics(lines->textFont()).height());
            } else {
                continue;
            }
            EXPECT_GE(area.height(), needed) << id << ": \"" << text.toStdString() << "\" is cut";
            EXPECT_TRUE(inside.contains(area)) << id << ": \"" << text.toStdString() << "\" leaves the card's insets";
            // Compares with the texts placed so far and adds this one only afterwards, so every
            // pair is tested once and no text is tested against itself.
            for (const auto &[other, otherArea] : std::as_const(placed))
                EXPECT_FALSE(area.intersects(otherArea))
                    << id << ": \"" << text.toStdString() << "\" lies over \"" << other.toStdString() << "\"";
            placed.append({text, area});
        }
        // Without a minimum, a card whose texts were not found would pass with nothing measured.
        EXPECT_GE(placed.size(), 4) << id;
    }
}

// The strip runs the showcase's full width (no blank band after it): the cards that fit show whole,
// the next one peeks in under the trailing fade, and scrolled to the end the last card stops clear
// of the fade.
TEST(CapabilityShowcase, TheStripSpansTheShowcaseAndTheNextCardPeeksUnderTheFade)
{
    for (const int width : {340, 480, 600, 720}) {
        CapabilityShowcase showcase;
        showcase.resize(width, showcase.sizeHint().height());
        showcase.show();
        auto *strip = showcase.findChild<QScrollArea *>(QStringLiteral("showcaseStrip"));
        ASSERT_NE(strip, nullptr);
        const QRect visible = strip->viewport()->rect();
        EXPECT_EQ(visible.width(), width) << "the strip takes the showcase's width";
        int whole = 0;
        int peeking = 0;
        for (VignetteCard *card : showcase.cards()) {
            // The card's rectangle in viewport coordinates, cut to the visible part. An unchanged
            // size means the card shows whole, an empty result means it is scrolled out, and
            // anything between is a peeking card.
            const QRect shown = QRect(card->mapTo(strip->viewport(), QPoint()), card->size()) & visible;
            if (shown.isEmpty())
                continue;
            if (shown.size() == card->size()) {
                ++whole;
                continue;
            }
            ++peeking;
            EXPECT_EQ(shown.right(), visible.right()) << width << ": only the last card shown is cut, at the edge";
        }
        // Integer division rounds down, so a partly fitting card is not counted. Width 480 gives
        // 490 / 272 = 1 and width 600 gives 610 / 272 = 2.
        EXPECT_EQ(whole, std::max(1, (width - 2 + 12) / 272)) << width;
        EXPECT_LE(peeking, 1) << width;

        strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
        const VignetteCard *last = showcase.cards().last();
        // Both sides are the last pixel column, since QRect::right() is left + width - 1. At width
        // 720 the edge is column 719, so the last card has to end at column 675.
        EXPECT_EQ(visible.right() - last->mapTo(strip->viewport(), QPoint(last->width() - 1, 0)).x(), 44)
            << width << ": the last card stops 44 px short of the edge";
    }
}

} // namespace
