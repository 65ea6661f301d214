/*
 * Drives the helper rows and their fold-out detail panel as widgets and checks them by object
 * name, menu text and the counts of callbacks made. The panel and the on-call row are built from
 * plain values, while the scheduled rows take their job from a store that must first be refreshed
 * against the test backend. Following a run is stepped with the manual clock: a step ends the
 * row's wait, its refresh sends a list request, and the reply decides whether the row goes on.
 * Slides and fades are jumped to their end through their animation objects, and panels that were
 * closed are gone only after deferred deletes are sent by hand.
 */
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/HelperDetailPanel.h"
#include "app/Main/Helpers/HelperRow.h"
#include "app/Main/Helpers/OnCallRow.h"
#include "tests/app/Main/Helpers/HelpersFixture.h"

#include "tests/support/AccessiblePress.h"
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVariantAnimation>

using namespace quillstead;

namespace {

// A missing button or menu gives an empty list, so a caller can compare entries without checking
// for null first.
QStringList menuEntries(QToolButton *button)
{
    QStringList texts;
    if (!button || !button->menu())
        return texts;
    for (const QAction *action : button->menu()->actions())
        texts.append(action->text());
    return texts;
}

// Fires the action with exactly this text. A text that matches nothing is passed over silently, so
// callers count the callback afterwards to know that it ran. The button and its menu must exist.
void trigger(QToolButton *button, const QString &text)
{
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == text)
            action->trigger();
    }
}

// Looks for each section by object name and lists those that exist, in the fixed order of the
// array and not in layout order. Existence is what counts: a section that was built but hidden
// would still be listed.
QStringList shownSections(const HelperDetailPanel &panel)
{
    QStringList names;
    for (const char *name : {"detailWhen", "detailWhat", "detailSchedule", "detailTriggers", "detailEdit"}) {
        if (panel.findChild<QWidget *>(QLatin1String(name)))
            names.append(QLatin1String(name));
    }
    return names;
}

// One case for the panel: the detail given to it and what should come of it.
struct DetailRow
{
    const char *name;
    HelperDetail detail;
    // Kept apart from the sections because the two can differ: an edit action alone puts a button
    // in the panel but doesn't count as content.
    bool hasContent;
    QStringList sections;
};

class HelperDetailTest : public ::testing::TestWithParam<DetailRow>
{
};

// Checks the detail's own answer and the built panel against the same row, so the two can't drift
// apart unnoticed.
TEST_P(HelperDetailTest, ShowsOnlyWhatIsThere)
{
    const DetailRow &row = GetParam();
    EXPECT_EQ(row.detail.hasContent(), row.hasContent);
    HelperDetailPanel panel(row.detail);
    EXPECT_EQ(shownSections(panel), row.sections);
}

// The edge cases are in the texts: a QString() that is set but empty counts as absent, while two
// spaces count as present because nothing is trimmed. The row's name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, HelperDetailTest,
    ::testing::Values(
        DetailRow{"empty", {}, false, {}},
        DetailRow{"emptyTextIsAbsent", {QString(), QString(), QString(), {}, {}}, false, {}},
        DetailRow{"blanksArePresent", {QStringLiteral("  "), std::nullopt, std::nullopt, {}, {}}, true, {"detailWhen"}},
        DetailRow{"onlyTriggersWithEdit",
                  {std::nullopt, std::nullopt, std::nullopt, {"a"}, [] {}},
                  true,
                  {"detailTriggers", "detailEdit"}},
        DetailRow{"editAloneIsNoContent", {std::nullopt, std::nullopt, std::nullopt, {}, [] {}}, false, {"detailEdit"}},
        DetailRow{"everything",
                  {"w", "i", "s", {"t"}, [] {}},
                  true,
                  {"detailWhen", "detailWhat", "detailSchedule", "detailTriggers", "detailEdit"}}),
    [](const ::testing::TestParamInfo<DetailRow> &info) { return std::string(info.param.name); });

TEST(HelperDetailPanelTest, ShowsTheFirstEightTriggersUpperCasedCaptionsAndEdits)
{
    // Twelve triggers, t1 to t12, go past the limit of eight, so t1 to t8 are expected and t9 to
    // t12 must not appear.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(QStringLiteral("t%1").arg(i));
    int edits = 0;
    HelperDetailPanel panel(
        {std::nullopt, QStringLiteral("Line one\n\nLine two"), std::nullopt, twelve, [&] { ++edits; }});
    QStringList shown;
    for (const QLabel *label : panel.findChild<QWidget *>(QStringLiteral("detailTriggers"))->findChildren<QLabel *>()) {
        // The trigger labels carry no object name. Naming them in the panel would leave this list
        // empty, and an unnamed caption in the section would be counted as a trigger.
        if (label->objectName().isEmpty())
            shown.append(label->text());
    }
    EXPECT_EQ(shown, twelve.mid(0, 8));
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("detailWhatCaption"))->text(), QStringLiteral("WHAT I DO"));
    const QLabel *body = panel.findChild<QLabel *>(QStringLiteral("detailWhatText"));
    // The blank line between the two lines has to survive: the text is shown as given, not
    // shortened to its first line as a row's description is.
    EXPECT_EQ(body->text(), QStringLiteral("Line one\n\nLine two"));
    EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    panel.findChild<QAbstractButton *>(QStringLiteral("detailEdit"))->click();
    EXPECT_EQ(edits, 1);
}

TEST(OnCallRowTest, MenuAndChevronFollowTheActionsAndTheDetail)
{
    int deletes = 0;
    // The three empty values at the end are the edit action, the delete action and the detail.
    // With none of them there is nothing to put in a menu or to unfold, so neither button is made.
    OnCallRow bare(
        {AgentTile::cos, QStringLiteral("sparkles"), QStringLiteral("Plain"), QStringLiteral("d"), {}, {}, {}});
    EXPECT_EQ(bare.menuButton(), nullptr);
    EXPECT_EQ(bare.chevron(), nullptr);

    OnCallRow deleteOnly({AgentTile::cos,
                          QStringLiteral("sparkles"),
                          QStringLiteral("Plain"),
                          QStringLiteral("d"),
                          {},
                          [&] { ++deletes; },
                          HelperDetail{}});
    EXPECT_EQ(menuEntries(deleteOnly.menuButton()), QStringList{"Delete"});
    EXPECT_TRUE(test::accessiblePressOpensMenu(*deleteOnly.menuButton())) << "a screen reader's press opens it";
    // A detail with nothing to read gives no chevron, so the row never opens.
    EXPECT_EQ(deleteOnly.chevron(), nullptr);
    // Asks in code, past the absent chevron, to show that the row itself refuses to open without
    // content.
    deleteOnly.setExpanded(true);
    EXPECT_FALSE(deleteOnly.isExpanded());
    trigger(deleteOnly.menuButton(), QStringLiteral("Delete"));
    EXPECT_EQ(deletes, 1);

    OnCallRow full({AgentTile::doc, QStringLiteral("doc.text.fill"), QStringLiteral("Brief"), QStringLiteral("long"),
                    [] {}, [] {}, HelperDetail{QStringLiteral("when"), std::nullopt, std::nullopt, {}, {}}});
    EXPECT_EQ(menuEntries(full.menuButton()), (QStringList{"Edit", "Delete"}));
    ASSERT_NE(full.chevron(), nullptr);
    EXPECT_EQ(full.chevron()->toolTip(), QStringLiteral("Read details"));
    const QLabel *desc = full.findChild<QLabel *>(QStringLiteral("onCallDesc"));
    // Read before the click, since opening the row raises this same cap to make room for the whole
    // description.
    const int collapsedCap = desc->maximumHeight();
    full.chevron()->click();
    EXPECT_TRUE(full.isExpanded());
    EXPECT_EQ(full.chevron()->toolTip(), QStringLiteral("Hide details"));
    EXPECT_GT(desc->maximumHeight(), collapsedCap);
    EXPECT_NE(full.findChild<HelperDetailPanel *>(), nullptr);
}

// A prompt and the one line a row should make of it.
struct DescriptionRow
{
    const char *name;
    QString prompt;
    QString expected;
};

class HelperRowDescriptionTest : public ::testing::TestWithParam<DescriptionRow>
{
};

// Leading line breaks are skipped and the text stops at the next one, so "\n\nSummarise\nmore"
// gives "Summarise". A prompt with no text on any line falls back to a fixed sentence.
TEST_P(HelperRowDescriptionTest, FirstLineWithText)
{
    EXPECT_EQ(HelperRow::description(GetParam().prompt), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, HelperRowDescriptionTest,
                         ::testing::Values(DescriptionRow{"leadingEmptyLines", "\n\nSummarise\nmore", "Summarise"},
                                           DescriptionRow{"empty", "", "Runs on its own schedule."},
                                           DescriptionRow{"onlyBreaks", "\n\n", "Runs on its own schedule."}),
                         [](const ::testing::TestParamInfo<DescriptionRow> &info) {
                             return std::string(info.param.name);
                         });

// Adds to the shared stores the lookups and clock steps that the scheduled rows need.
class HelperRowTest : public test::HelpersFixture
{
protected:
    // Returns a copy, so a test can change the job without touching the store. An unknown id fails
    // the test but still returns an empty job, because a fatal assertion can't be used in a
    // function that returns a value.
    CronJob jobNamed(const QString &id) const
    {
        for (const CronJob &job : scheduled.jobs()) {
            if (job.id == id)
                return job;
        }
        ADD_FAILURE() << "no job " << id.toStdString();
        return {};
    }
    // One pass of the follow-up: its wait ends and its refresh is answered.
    void followStep()
    {
        // Counted before the clock moves, as the request is recognised only by the count going up.
        const qsizetype before = cronActions().count(QStringLiteral("list"));
        clock.advance(HelperRow::followInterval);
        // The request is seen before its reply has been taken in, so the wait also needs the store
        // to have stopped loading. A timeout here leaves only this helper; the calling test runs
        // on.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return cronActions().count(QStringLiteral("list")) > before && !scheduled.isLoading(); }));
        // Lets work that the reply queued run before the caller looks at the row.
        QCoreApplication::processEvents();
    }
    void finishedWait()
    {
        // Moves the clock past the time the check mark stays, then lets the row react.
        clock.advance(HelperRow::finishedFor);
        QCoreApplication::processEvents();
    }
};

TEST_F(HelperRowTest, FeaturedJobShowsItsBadgeOutlineAndCatchupEntry)
{
    test::waitForTask(scheduled.refresh());
    const CronJob daily = jobNamed(QStringLiteral("default-catchup"));
    int catchups = 0;
    HelperRow featured(daily, {.onOpenCatchup = [&] { ++catchups; }, .onEdit = [] {}}, &scheduled);
    EXPECT_FALSE(featured.findChild<QWidget *>(QStringLiteral("feedsCatchupBadge"))->isHidden());
    EXPECT_EQ(menuEntries(featured.menuButton()), (QStringList{"View in Catchup", "Edit", "Delete"}));
    trigger(featured.menuButton(), QStringLiteral("View in Catchup"));
    EXPECT_EQ(catchups, 1);

    // The same job with both flags cleared, so what differs between the two rows comes from the
    // flags and the missing callbacks.
    CronJob plain = daily;
    plain.featured = false;
    plain.enabled = false;
    HelperRow ordinary(plain, {}, &scheduled);
    EXPECT_TRUE(ordinary.findChild<QWidget *>(QStringLiteral("feedsCatchupBadge"))->isHidden());
    EXPECT_EQ(menuEntries(ordinary.menuButton()), QStringList{"Delete"});
    // Switched off, its marks and buttons fade; its words keep their colours, to be read.
    EXPECT_EQ(ordinary.content()->graphicsEffect(), nullptr);
    // The effect sits on the button itself. Put on the whole content it would fade the words too,
    // which the checks around this one rule out.
    const auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(ordinary.runButton()->graphicsEffect());
    ASSERT_TRUE(opacity);
    EXPECT_DOUBLE_EQ(opacity->opacity(), HelperRow::disabledOpacity);
    for (const QLabel *words : ordinary.content()->findChildren<QLabel *>())
        EXPECT_EQ(words->graphicsEffect(), nullptr) << qPrintable(words->objectName());
    // A disabled job still runs from its button.
    EXPECT_TRUE(ordinary.runButton()->isEnabled());
}

TEST_F(HelperRowTest, TheSwitchAsksAndMovesOnlyWithTheJob)
{
    test::waitForTask(scheduled.refresh());
    const CronJob daily = jobNamed(QStringLiteral("default-catchup"));
    QList<bool> asked;
    HelperRow row(daily, {.onToggle = [&](bool on) { asked.append(on); }}, &scheduled);
    ASSERT_TRUE(row.toggle()->isOn());
    // The click only calls back with the wanted state, false. The switch stays on until setJob
    // brings a job that is off, so a refused change needs no undoing.
    row.toggle()->click();
    EXPECT_EQ(asked, QList<bool>{false});
    EXPECT_TRUE(row.toggle()->isOn());
    CronJob off = daily;
    off.enabled = false;
    row.setJob(off);
    EXPECT_FALSE(row.toggle()->isOn());
    EXPECT_LT(row.toggle()->knobRect().x(), row.toggle()->width() / 2);
}

TEST_F(HelperRowTest, RunNowFollowsUntilTheLastRunChangesThenShowsTheCheckForTwoSeconds)
{
    test::waitForTask(scheduled.refresh());
    const CronJob daily = jobNamed(QStringLiteral("default-catchup"));
    // The follow ends when the last run differs from the one known at the tap, so starting with
    // none makes the first run a clear change.
    ASSERT_FALSE(daily.lastRunAt);
    int runs = 0;
    HelperRow row(daily,
                  {.onRunNow =
                       [&] {
                           ++runs;
                           // Waits for the request to finish inside the callback, so the run is
                           // already recorded when the first follow-up list is asked for.
                           test::waitForTask(scheduled.runNow(QStringLiteral("default-catchup")));
                       }},
                  &scheduled);
    row.runButton()->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(row.isRunning());
    EXPECT_FALSE(row.runButton()->isEnabled());
    EXPECT_EQ(row.runButton()->toolTip(), QStringLiteral("Running\u2026"));
    EXPECT_TRUE(row.findChild<QLabel *>(QStringLiteral("helperLastRun"))->text().contains(QStringLiteral("running")));
    row.runNowTapped(); // ignored while following
    EXPECT_EQ(runs, 1);

    // Taken after the run was started, so the one extra list request below belongs to the
    // follow-up alone.
    const int listsBefore = int(cronActions().count(QStringLiteral("list")));
    followStep();
    EXPECT_EQ(cronActions().count(QStringLiteral("list")), listsBefore + 1);
    EXPECT_FALSE(row.isRunning());
    EXPECT_TRUE(row.justFinished());
    EXPECT_EQ(row.runButton()->look().symbol, QStringLiteral("checkmark"));
    finishedWait();
    EXPECT_FALSE(row.justFinished());
    EXPECT_EQ(row.runButton()->look().symbol, QStringLiteral("play.fill"));
}

TEST_F(HelperRowTest, ARunThatNeverShowsIsFollowedForTheWholeLimit)
{
    test::waitForTask(scheduled.refresh());
    HelperRow row(jobNamed(QStringLiteral("default-catchup")), {}, &scheduled);
    row.runNowTapped(); // the host never asked the server: the last run stays absent
    const int listsBefore = int(cronActions().count(QStringLiteral("list")));
    // After 44 passes the row still follows and the 45th ends it, which makes 45 list requests in
    // all. Giving up at the limit shows the check mark just as a seen run does.
    for (int i = 0; i < 44; ++i)
        followStep();
    EXPECT_TRUE(row.isRunning());
    followStep();
    EXPECT_FALSE(row.isRunning());
    EXPECT_TRUE(row.justFinished());
    EXPECT_EQ(cronActions().count(QStringLiteral("list")), listsBefore + 45);
    finishedWait();
    EXPECT_FALSE(row.justFinished());
}

TEST_F(HelperRowTest, DetailsShowThePromptAndScheduleAndEdit)
{
    test::waitForTask(scheduled.refresh());
    int edits = 0;
    CronJob job = jobNamed(QStringLiteral("default-catchup"));
    // Without a prompt the section for it is left out, but the schedule still counts as content,
    // so the chevron is there to click.
    job.prompt.clear();
    HelperRow row(job, {.onEdit = [&] { ++edits; }}, &scheduled);
    row.chevron()->click();
    auto *panel = row.findChild<HelperDetailPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shownSections(*panel), (QStringList{"detailSchedule", "detailEdit"}));
    panel->findChild<QAbstractButton *>(QStringLiteral("detailEdit"))->click();
    EXPECT_EQ(edits, 1);
    row.chevron()->click();
    EXPECT_FALSE(row.isExpanded());
}

// The reveal motion of a detail panel, driven to its end; whether one ran.
bool finishReveal(QWidget *panel, int expectedMs, const char *name)
{
    // Only the panel's direct children are searched, so a motion deeper inside it can't be taken
    // for the reveal.
    auto *motion = panel->findChild<MotionValue *>(QString(), Qt::FindDirectChildrenOnly);
    if (!motion || !motion->isRunning())
        return false;
    EXPECT_EQ(motion->animation()->duration(), expectedMs) << name;
    // Jumping to the full duration finishes the animation at once, with no real time spent
    // waiting.
    motion->animation()->setCurrentTime(expectedMs);
    return true;
}

TEST_F(HelperRowTest, TheSwitchSlidesAndTheDetailsUnfoldOnlyWhenAnimated)
{
    test::waitForTask(scheduled.refresh());
    const CronJob daily = jobNamed(QStringLiteral("default-catchup"));
    ASSERT_TRUE(daily.enabled);
    // Each pass builds a new row, since the flag is given to the constructor and the first
    // position must be checked afresh.
    for (const bool animate : {true, false}) {
        const char *name = animate ? "animated" : "at once";
        HelperRow row(daily, {}, &scheduled, nullptr, animate);
        row.resize(560, 200);
        row.show();
        EXPECT_EQ(row.toggle()->slide()->value(), 1) << name << ": the first position is not slid into";

        CronJob off = daily;
        off.enabled = false;
        row.setJob(off);
        EXPECT_EQ(row.toggle()->slide()->isRunning(), animate) << name;
        if (animate) {
            EXPECT_EQ(row.toggle()->slide()->animation()->duration(), HelperSwitch::slideMs);
            row.toggle()->slide()->animation()->setCurrentTime(HelperSwitch::slideMs);
        }
        // Off means the knob rests 2 pixels from the left edge, whether it slid there or was
        // placed at once.
        EXPECT_EQ(row.toggle()->knobRect().x(), 2) << name;

        row.chevron()->click();
        auto *panel = row.findChild<HelperDetailPanel *>();
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(finishReveal(panel, HelperRow::detailMs, name), animate) << name;
        EXPECT_EQ(panel->graphicsEffect(), nullptr) << name << ": whole once in";
        // Held before the closing click, as it clears itself when the panel is destroyed.
        const QPointer<HelperDetailPanel> leaving(panel);
        row.chevron()->click();
        EXPECT_FALSE(row.isExpanded()) << name;
        // The plain pointer is still good here because closing only schedules the panel's
        // deletion.
        EXPECT_EQ(finishReveal(panel, HelperRow::detailMs, name), animate) << name;
        // Processing events as usual doesn't deliver deferred deletes at this level, so they are
        // sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(leaving) << name << ": gone once faded";
    }
}

TEST(OnCallRowTest, DetailsUnfoldOnlyWhenAnimated)
{
    for (const bool animate : {true, false}) {
        const char *name = animate ? "animated" : "at once";
        OnCallRow row({AgentTile::doc,
                       QStringLiteral("doc.text.fill"),
                       QStringLiteral("Brief"),
                       QStringLiteral("d"),
                       {},
                       {},
                       HelperDetail{QStringLiteral("when"), std::nullopt, std::nullopt, {}, {}}});
        // Set before the first click, as this row takes the flag from a setter and not from its
        // constructor.
        row.setAnimated(animate);
        row.show();
        row.chevron()->click();
        auto *panel = row.findChild<HelperDetailPanel *>();
        ASSERT_NE(panel, nullptr) << name;
        EXPECT_EQ(finishReveal(panel, OnCallRow::detailMs, name), animate) << name;
        row.chevron()->click();
        EXPECT_EQ(finishReveal(panel, OnCallRow::detailMs, name), animate) << name;
        // The panel is still alive at this point, even after its fade has ended, because its
        // deletion waits for the next line.
        const QPointer<HelperDetailPanel> leaving(panel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(leaving) << name;
    }
}

} // namespace
