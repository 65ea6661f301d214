/*
 * Builds task cards from prepared inputs and checks what they show and which callbacks their
 * buttons run. The fixture makes inputs for a chat task or for a task from an outside provider,
 * takes the time from a manual clock, and counts callbacks in its own fields. The tests cover the
 * due, late, undated and done looks, the two-click confirmation of outside tasks, links,
 * priorities, errors and the button that replaces the check when a connection needs mending. The
 * last test runs fades to their end by hand instead of waiting for them.
 */
#include "app/Main/Tasks/TaskCard.h"

#include "app/Main/Design/ScreenMotion.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/DrawnColours.h"
#include "tests/support/ManualClock.h"
#include "ui/DesignTokens.h"
#include "ui/OpacityFade.h"
#include "ui/SymbolGlyphs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QTimeZone>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

class TaskCardTest : public ::testing::Test
{
protected:
    // Taken from the manual clock, so due times given as offsets from it fall into the same bucket
    // on every run.
    TaskTimeContext time() const { return TaskCalendar::context(clock.clock.now(), QTimeZone::systemTimeZone()); }

    // The two times decide the card's state: neither gives "No deadline", and a completion time
    // gives the done look. The callbacks capture the fixture and only count, so a click changes
    // nothing on the card's inputs.
    TaskCard::Inputs chat(std::optional<QDateTime> due, std::optional<QDateTime> done = std::nullopt)
    {
        TaskCard::Inputs inputs;
        inputs.item.id = QStringLiteral("m1");
        inputs.item.ask = QStringLiteral("Send the deck");
        inputs.item.recipient = QStringLiteral("Priya");
        inputs.item.channel = ThreadChannel::slack;
        inputs.item.dueAt = due;
        inputs.item.completedAt = done;
        inputs.onMarkComplete = [this] { ++completes; };
        inputs.onReopen = [this] { ++reopens; };
        inputs.onOpenThread = [this] { ++opens; };
        inputs.time = time();
        return inputs;
    }
    TaskCard::Inputs externalTask(ExternalTask task)
    {
        // Starts from the chat inputs to reuse their callbacks and time, then overwrites the id,
        // the title and the due date. Recipient and channel keep their chat values.
        TaskCard::Inputs inputs = chat(std::nullopt);
        inputs.item.id = task.id();
        inputs.item.ask = task.title;
        inputs.item.dueAt = task.dueAt(QTimeZone::systemTimeZone());
        inputs.item.external = task;
        inputs.providerName = QStringLiteral("Linear");
        inputs.onAskOndi = [this] { ++asks; };
        return inputs;
    }
    // Returns a fresh value each time, so a test can change one field without affecting another
    // card.
    static ExternalTask task()
    {
        ExternalTask t;
        t.provider = QStringLiteral("linear");
        t.taskId = QStringLiteral("1");
        t.title = QStringLiteral("Fix login");
        t.url = QStringLiteral("https://linear.app/acme/issue/ENG-1");
        t.key = QStringLiteral("ENG-1");
        return t;
    }

    test::ScopedManualClock clock;
    int completes = 0;
    int reopens = 0;
    int opens = 0;
    int asks = 0;
};

} // namespace

TEST_F(TaskCardTest, DueChipAndColoursFollowTheBucket)
{
    const QDateTime now = clock.clock.now();
    // Ten minutes ahead counts as upcoming, with the fainter border.
    TaskCard later(chat(now.addSecs(600)));
    EXPECT_TRUE(later.duePhrase()->text().startsWith(QStringLiteral("Due "))) << qPrintable(later.duePhrase()->text());
    EXPECT_TRUE(later.dueDetail()->text().startsWith(QStringLiteral("Due: ")));
    EXPECT_EQ(later.dotColour(), AppColor::accentInk());
    // QColor stores alpha as an integer, so 0.25 does not come back exactly and is compared with a
    // tolerance.
    EXPECT_NEAR(later.borderColour().alphaF(), 0.25, 0.001);

    // One minute past is already late: the phrase changes and the border goes from 0.25 to 0.45
    // alpha.
    TaskCard late(chat(now.addSecs(-60)));
    EXPECT_TRUE(late.duePhrase()->text().startsWith(QStringLiteral("Late \u00B7 ")));
    EXPECT_EQ(late.dotColour(), AppColor::accent());
    EXPECT_NEAR(late.borderColour().alphaF(), 0.45, 0.001);

    TaskCard undated(chat(std::nullopt));
    EXPECT_EQ(undated.duePhrase()->text(), QStringLiteral("No deadline"));
    EXPECT_EQ(undated.dotColour(), AppColor::muted2());
    EXPECT_EQ(undated.borderColour(), AppColor::hairline());

    // This task was due yesterday and finished an hour ago. Being done wins over being late, and
    // the detail counts from completion: 3600 seconds give "1 hr. ago".
    TaskCard done(chat(now.addDays(-1), now.addSecs(-3600)));
    EXPECT_EQ(done.dueDetail()->text(), QStringLiteral("1 hr. ago"));
    EXPECT_EQ(done.dotColour(), AppColor::badgeSentFg());
    EXPECT_TRUE(done.titleLabel()->font().strikeOut());
    // A done card has a reopen button in place of the check, so checkButton() is null here and
    // must not be clicked.
    ASSERT_NE(done.reopenButton(), nullptr);
    EXPECT_EQ(done.checkButton(), nullptr);
    done.reopenButton()->click();
    done.openButton()->click();
    EXPECT_EQ(reopens, 1);
    EXPECT_EQ(opens, 1);
}

TEST_F(TaskCardTest, AChatTaskCompletesInOneClick)
{
    TaskCard card(chat(std::nullopt));
    // A chat task has no confirmation step, unlike an outside task, whose first click only arms
    // it.
    card.checkButton()->click();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(card.askButton(), nullptr);
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&card));
}

// The "Open" pill ends in an arrow; a symbol name the table does not know would draw nothing there.
TEST_F(TaskCardTest, TheOpenPillDrawsItsArrowInEveryState)
{
    const QDateTime now = clock.clock.now();
    const struct
    {
        const char *name;
        std::optional<QDateTime> due, done;
    } rows[] = {{"due today", now.addSecs(3600), std::nullopt},
                {"overdue", now.addSecs(-600), std::nullopt},
                {"done", std::nullopt, now.addSecs(-7200)}};
    for (const auto &row : rows) {
        TaskCard card(chat(row.due, row.done));
        // The card is never shown, so it is given a size by hand before its button is painted.
        card.resize(720, card.sizeHint().height());
        auto *open = card.findChild<QAbstractButton *>(QStringLiteral("taskOpen"));
        ASSERT_TRUE(open) << row.name;
        QStringList asked;
        // The watch is set through a static function and writes to a list local to this loop turn,
        // so it is removed right after the painting.
        SymbolGlyphs::setDrawWatch([&asked](QPainter &, const QRectF &, QStringView symbol, const QColor &) {
            asked << symbol.toString();
            return true;
        });
        // Paints the button at once without a window, so the symbol is asked for before the watch
        // is removed.
        open->grab();
        SymbolGlyphs::setDrawWatch({});
        // Exactly one symbol is expected, which also makes first() valid on the next line.
        ASSERT_EQ(asked.size(), 1) << row.name;
        EXPECT_TRUE(SymbolGlyphs::codePoint(asked.first())) << row.name << ": " << asked.first().toStdString();
    }
}

TEST_F(TaskCardTest, AnExternalTaskArmsThenCompletes)
{
    TaskCard card(externalTask(task()));
    EXPECT_EQ(card.checkButton()->toolTip(), QStringLiteral("Mark as Done in Linear"));
    // The first click only arms: the callback count is still 0 afterwards, and the second click
    // brings it to 1 and disarms the card.
    card.checkButton()->click();
    EXPECT_TRUE(card.confirmArmed());
    // More than half of what is drawn has to be in the accent colour, so an accent outline or text
    // alone would not pass.
    EXPECT_GT(test::shareDrawnIn(*card.checkButton(), AppColor::accent()), 0.5)
        << "the armed confirmation is the primary button, in the accent";
    EXPECT_EQ(completes, 0);
    card.checkButton()->click();
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(card.confirmArmed());
    EXPECT_EQ(card.askButton()->toolTip(), QStringLiteral("Start a Ondi chat about ENG-1"));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&card));
}

// Every row has its "More", "Ask Ondi" and "Mark as Done in Linear": a listener hears the task they act
// on, armed or not.
TEST_F(TaskCardTest, TheRowsButtonsAreDescribedByTheirTask)
{
    // A second task with another title shows that the description comes from the card's own task
    // and is not a fixed text.
    ExternalTask other = task();
    other.taskId = QStringLiteral("2");
    other.title = QStringLiteral("Ship the beta");
    for (const ExternalTask &each : {task(), other}) {
        TaskCard card(externalTask(each));
        // Both turns use the same card, and the second one arms it. The buttons are collected
        // again in each turn, so those that arming brings in are checked too.
        for (const bool armed : {false, true}) {
            if (armed)
                card.checkButton()->click();
            const QList<QAbstractButton *> buttons = card.findChildren<QAbstractButton *>();
            ASSERT_FALSE(buttons.isEmpty());
            for (QAbstractButton *button : buttons) {
                // The card itself is never shown, so isVisible() would be false for every button
                // and nothing would be checked. isVisibleTo() asks whether the button would show
                // if the card did.
                if (button->isVisibleTo(&card)) {
                    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), each.title)
                        << button->objectName().toStdString() << (armed ? " armed" : "");
                }
            }
        }
    }
}

TEST_F(TaskCardTest, OnlyHttpsAddressesBecomeLinks)
{
    ExternalTask plain = task();
    // Differs from the linked task only in its scheme, so the missing link is due to that alone.
    plain.url = QStringLiteral("http://linear.app/acme/issue/ENG-1");
    TaskCard card(externalTask(plain));
    EXPECT_EQ(card.taskLink(), std::nullopt);
    // The menu is made without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(card.makeMoreMenu(nullptr));
    for (QAction *action : menu->actions())
        EXPECT_FALSE(action->isEnabled()) << qPrintable(action->text());

    TaskCard linked(externalTask(task()));
    std::unique_ptr<QMenu> linkedMenu(linked.makeMoreMenu(nullptr));
    ASSERT_EQ(linkedMenu->actions().size(), 2);
    EXPECT_EQ(linkedMenu->actions()[0]->text(), QStringLiteral("Open in Linear \u2197"));
    // The second entry copies the address, which is then read back from the application's
    // clipboard.
    linkedMenu->actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), task().url);

    ExternalTask emptyKey = task();
    // With no key the tooltip simply ends after "about ", and the label for the id is not created
    // at all.
    emptyKey.key = QString();
    TaskCard noKey(externalTask(emptyKey));
    EXPECT_EQ(noKey.askButton()->toolTip(), QStringLiteral("Start a Ondi chat about "));
    EXPECT_EQ(noKey.metaRow()->findChild<QLabel *>(QStringLiteral("taskIssueId")), nullptr);
}

TEST_F(TaskCardTest, PriorityLabels)
{
    struct Row
    {
        qint64 priority;
        QString label;
        // Empty when the card makes no priority label, which is not the same as a label without
        // text.
        std::optional<QString> shown;
    };
    // Priority 0 gives no label. A label from the provider is used as it stands, so 1 with "P0"
    // shows "P0"; without one the word comes from the number, so 3 shows "Medium" and 4 shows
    // "Low".
    const Row rows[] = {
        {0, QString(), std::nullopt},
        {1, QStringLiteral("P0"), QStringLiteral("\u25B2 P0")},
        {3, QString(), QStringLiteral("\u25A0 Medium")},
        {4, QString(), QStringLiteral("\u25BC Low")},
        {7, QString(), QStringLiteral("\u25B2 Low")},
    };
    for (const Row &row : rows) {
        ExternalTask t = task();
        t.priority = row.priority;
        t.priorityLabel = row.label;
        TaskCard card(externalTask(t));
        const QLabel *label = card.metaRow()->findChild<QLabel *>(QStringLiteral("taskPriority"));
        // Turns a missing label into an empty optional, so one comparison covers both presence and
        // text.
        EXPECT_EQ(label ? std::optional<QString>(label->text()) : std::nullopt, row.shown) << row.priority;
    }
}

TEST_F(TaskCardTest, JustDoneAndAnErrorLine)
{
    TaskCard::Inputs inputs = externalTask(task());
    // No completion time is set: this flag alone is enough for the done colour and the struck-out
    // title.
    inputs.justDone = true;
    inputs.errorMessage = QStringLiteral("Linear needs you to reconnect it.");
    TaskCard card(inputs);
    EXPECT_EQ(card.dotColour(), AppColor::badgeSentFg());
    EXPECT_TRUE(card.titleLabel()->font().strikeOut());
    EXPECT_EQ(card.errorLabel()->text(), QStringLiteral("Linear needs you to reconnect it."));
    // The task still has an https address, so it is the done state that takes the link away.
    EXPECT_EQ(card.titleLabel()->cursor().shape(), Qt::ArrowCursor) << "no link once done";
}

// Marking done cannot succeed while the connection needs mending: the card offers the way there in
// place of the check, whether it was armed before or is asked to arm now.
TEST_F(TaskCardTest, ARefusedConnectionReplacesTheCheckWithItsWayOn)
{
    int fixes = 0;
    TaskCard::Inputs inputs = externalTask(task());
    TaskCard card(inputs);
    // Armed first, so that the new inputs have to clear a confirmation that is already waiting.
    card.arm();
    ASSERT_TRUE(card.confirmArmed());
    inputs.errorMessage = QStringLiteral("Linear needs you to reconnect it.");
    inputs.connectionFix = TaskCard::ConnectionFix{QStringLiteral("Reconnect"), [&fixes] { ++fixes; }};
    card.setInputs(inputs);
    // isVisible() is true only for a widget whose window is shown, so the card has to be shown
    // before the check below.
    card.show();
    EXPECT_FALSE(card.confirmArmed());
    EXPECT_EQ(card.checkButton(), nullptr);
    ASSERT_NE(card.connectionButton(), nullptr);
    EXPECT_TRUE(card.connectionButton()->isVisible());
    EXPECT_TRUE(card.connectionButton()->isEnabled());
    EXPECT_EQ(card.connectionButton()->text(), QStringLiteral("Reconnect"));
    EXPECT_EQ(card.connectionButton()->toolTip(), QStringLiteral("Reconnect Linear in Integrations"));
    // Arming is refused while the fix is offered, so the check cannot come back this way.
    card.arm();
    EXPECT_FALSE(card.confirmArmed());
    EXPECT_EQ(card.checkButton(), nullptr);
    card.connectionButton()->click();
    EXPECT_EQ(fixes, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&card));

    // The error message stays set; taking away the fix is enough to bring the check back, and
    // unarmed.
    inputs.connectionFix.reset();
    card.setInputs(inputs);
    EXPECT_EQ(card.connectionButton(), nullptr);
    ASSERT_NE(card.checkButton(), nullptr) << "mended, the check is back";
    EXPECT_EQ(card.checkButton()->toolTip(), QStringLiteral("Mark as Done in Linear"));
}

namespace {

// How long the fade-in of the widget runs, none when it came in at once; drives it to its end.
std::optional<int> fadeOf(QWidget *widget)
{
    // Only direct children are searched, so an animation belonging to a nested widget is not
    // mistaken for this one's fade.
    auto *motion = widget->findChild<MotionValue *>(QString(), Qt::FindDirectChildrenOnly);
    if (!motion || !motion->isRunning())
        return std::nullopt;
    const int duration = motion->animation()->duration();
    // The assertions here are the EXPECT kind because the ASSERT kind returns nothing and does not
    // compile in a function with a result.
    EXPECT_EQ(motion->animation()->easingCurve(), Transitions::easeOut());
    // Jumps to the end without waiting. The fade is then over, so asking again about the same
    // widget finds none unless a new one has started.
    motion->animation()->setCurrentTime(duration);
    EXPECT_EQ(widget->graphicsEffect(), nullptr) << "opaque at the end, no effect left";
    return duration;
}

} // namespace

TEST_F(TaskCardTest, TheChecksNewFacesFadeInOnlyWhenAnimated)
{
    for (const bool animate : {true, false}) {
        const char *name = animate ? "animated" : "at once";
        // Gives the fade expected for a duration: with animation on, armMs is expected as armMs;
        // with it off, no fade at all.
        const auto expect = [animate](int ms) { return animate ? std::optional(ms) : std::nullopt; };
        TaskCard card(externalTask(task()));
        card.setAnimated(animate);
        card.show();
        EXPECT_EQ(fadeOf(card.checkButton()), std::nullopt) << name << ": the first face is just there";

        card.checkButton()->click();
        ASSERT_TRUE(card.confirmArmed()) << name;
        // The button is fetched again after each change, since a new face may be a different
        // widget from the one before.
        EXPECT_EQ(fadeOf(card.checkButton()), expect(TaskCard::armMs)) << name;
        card.disarm();
        EXPECT_EQ(fadeOf(card.checkButton()), expect(TaskCard::armMs)) << name << ": the check comes back";

        TaskCard::Inputs done = externalTask(task());
        done.justDone = true;
        card.setInputs(done);
        QWidget *mark = card.findChild<QWidget *>(QStringLiteral("taskDoneMark"));
        ASSERT_NE(mark, nullptr) << name;
        EXPECT_EQ(fadeOf(mark), expect(TaskCard::doneMs)) << name;
        // Passing the same inputs again must not restart the fade. The mark is looked up anew in
        // case it was rebuilt, as the old pointer could then be dangling.
        card.setInputs(done);
        mark = card.findChild<QWidget *>(QStringLiteral("taskDoneMark"));
        EXPECT_EQ(fadeOf(mark), std::nullopt) << name << ": the same face again is not a change";
    }
}
