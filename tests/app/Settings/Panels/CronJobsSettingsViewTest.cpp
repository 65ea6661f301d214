/*
 * Covers the scheduled helpers panel and the model behind it: sort order, the wording of rows,
 * switches, deletion and the choice between list, empty and error content. Each view runs over a
 * fake service that records its calls, can hold answers at a gate and can be given failures for
 * its next calls. A change is sent first and the list is then loaded again, which rebuilds the
 * rows, so the tests look switches up by id after every reload instead of keeping pointers.
 */
#include "app/Settings/Panels/CronJobsSettingsView.h"
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/ToggleSwitch.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Coding/DateTexts.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/DrawnColours.h"
#include "tests/support/FakeAccountPanelServices.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RowGaps.h"
#include "tests/support/ScopedTimeZone.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

// The creation stamp is plain text and serves as the sort key, so short values such as "1" and "2"
// are enough to fix the row order. The name is built from the id, which is where "Job b" in a
// later message comes from.
CronJob job(const char *id, const char *createdAt, bool enabled = true, std::optional<QString> lastRunAt = std::nullopt)
{
    CronJob made;
    made.id = QString::fromLatin1(id);
    made.name = QStringLiteral("Job ") + made.id;
    made.cronExpr = QStringLiteral("0 8 * * 1-5");
    made.timezone = QStringLiteral("Europe/Berlin");
    made.prompt = QStringLiteral("Give me a daily briefing");
    made.enabled = enabled;
    made.createdAt = QString::fromUtf8(createdAt);
    made.lastRunAt = std::move(lastRunAt);
    return made;
}

QStringList ids(const QList<CronJob> &jobs)
{
    QStringList out;
    for (const CronJob &j : jobs)
        out.append(j.id);
    return out;
}

// Processes events until no detached task is left, or returns false after five seconds.
bool settled()
{
    return QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
}

TEST(ScheduledHelpersModelTest, SortsByCreationTextKeepingTheServersOrderForTies)
{
    // Text is compared by code point, not by UTF-16 unit. U+1F600 is stored as D83D DE00, and D83D
    // is below FFFD, so a plain unit comparison would put "astral" before "bmp". "2026-3-1" comes
    // after the March stamps because its sixth character is 3 where theirs is 0.
    const QList<CronJob> sorted = ScheduledHelpersModel::sorted({
        job("c", "2026-03-02T00:00:00Z"),
        job("a", "2026-03-01T00:00:00Z"),
        job("tie1", "2026-03-01T12:00:00Z"),
        job("tie2", "2026-03-01T12:00:00Z"),
        job("shape", "2026-3-1"),    // another shape: plain text order puts "-3" after "-03"
        job("astral", "\U0001F600"), // above U+FFFF: after every BMP character
        job("bmp", "\uFFFD"),
    });
    EXPECT_EQ(ids(sorted), (QStringList{"a", "tie1", "tie2", "c", "shape", "bmp", "astral"}));
}

class CronJobsSettingsViewTest : public ::testing::Test
{
protected:
    // Lets the last tasks finish while the fake service, a member of this fixture, still exists.
    void TearDown() override { EXPECT_TRUE(settled()); }
    // Returns a view that has loaded and been laid out. Tests must fill the service and set the
    // gate beforehand: with the gate held, the wait in here would run out.
    std::unique_ptr<CronJobsSettingsView> shownView()
    {
        auto view = std::make_unique<CronJobsSettingsView>(service);
        // The width decides how the prompts wrap, so it is fixed before the rows are built.
        view->resize(600, 500);
        view->show();
        // EXPECT, because an ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(settled());
        // Lay the rows out at the panel's width.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return view;
    }
    test::FakeScheduledHelpersService service;
};

TEST_F(CronJobsSettingsViewTest, RowsShowTheScheduleAndLastRunInWordsAndCutThePrompt)
{
    // Fixes the computer's zone before any row is worded. Berlin then differs from it and is
    // named, while the third job's New York matches it and is left out.
    const test::ScopedTimeZone here("America/New_York");
    service.jobs = {job("a", "1", true, QStringLiteral("2026-03-01T08:00:03.5Z")), job("b", "2", false),
                    job("c", "3", true, QStringLiteral("yesterday"))};
    // 32 characters repeated 40 times make 1280, far more than two lines at the panel's width.
    service.jobs[1].prompt = QString(QStringLiteral("A long prompt that keeps going. ")).repeated(40);
    // A monthly schedule has no wording of its own here, so the row says "On a custom schedule"
    // rather than showing the expression.
    service.jobs[1].cronExpr = QStringLiteral("0 9 1 * *");
    service.jobs[2].timezone = QStringLiteral("America/New_York");
    auto view = shownView();
    QWidget *first = view->row(QStringLiteral("a"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("cronRowSchedule"))->text(),
              QStringLiteral("Every weekday at 8:00 AM (Berlin time)"));
    // The expected text goes through the same formatter, with the fraction .5 as 500 milliseconds,
    // so the test holds in any locale.
    EXPECT_EQ(first->findChild<QLabel *>(QStringLiteral("cronRowLastRun"))->text(),
              QStringLiteral("Last run ")
                  + DateTexts::mediumDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 3, 500), QTimeZone::utc()),
                                              QLocale(), QTimeZone::systemTimeZone()));
    // The dot separates the schedule from the last run, so it appears once here and not at all in
    // a row without a last run.
    EXPECT_EQ(first->findChildren<QLabel *>(QStringLiteral("cronDot")).size(), 1);
    QWidget *second = view->row(QStringLiteral("b"));
    EXPECT_EQ(second->findChild<QLabel *>(QStringLiteral("cronRowSchedule"))->text(),
              QStringLiteral("On a custom schedule"));
    EXPECT_FALSE(second->findChild<QLabel *>(QStringLiteral("cronRowLastRun")));
    EXPECT_TRUE(second->findChildren<QLabel *>(QStringLiteral("cronDot")).isEmpty()) << "no trailing dot";
    // In the computer's own zone, and with a stamp that reads as no time: neither is shown.
    QWidget *third = view->row(QStringLiteral("c"));
    EXPECT_EQ(third->findChild<QLabel *>(QStringLiteral("cronRowSchedule"))->text(),
              QStringLiteral("Every weekday at 8:00 AM"));
    EXPECT_FALSE(third->findChild<QLabel *>(QStringLiteral("cronRowLastRun")));
    // Sweeps every label in the view: neither a raw cron expression nor a zone identifier may
    // reach the user.
    for (const QLabel *label : view->findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("* *"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("Europe/"))) << label->text().toStdString();
    }
    EXPECT_FALSE(view->switchOf(QStringLiteral("b"))->isChecked());
    // One switch in both rows, whose on and off read apart: the accent track only when on.
    for (const auto &[id, on] : {std::pair{"a", true}, std::pair{"b", false}}) {
        auto *toggle = qobject_cast<ToggleSwitch *>(view->switchOf(QString::fromLatin1(id)));
        ASSERT_TRUE(toggle) << id;
        // Compares the result with the expected state, so it checks both ways: over a quarter of
        // the switch is in the accent colour when on, and no more than that when off.
        EXPECT_EQ(test::shareDrawnIn(*toggle, AppColor::accent()) > 0.25, on) << id;
    }
    auto *prompt = second->findChild<LineLimitedText *>(QStringLiteral("cronRowPrompt"));
    // Two lines is the limit, and isCut() confirms that text was really dropped rather than
    // happening to fit.
    EXPECT_EQ(prompt->shownLineCount(prompt->width()), 2);
    EXPECT_TRUE(prompt->isCut());
}

// Under each helper a hairline: the design's faint tint over the panel, never a solid dark line.
TEST_F(CronJobsSettingsViewTest, RowsAreDividedByAHairline)
{
    service.jobs = {job("a", "1"), job("b", "2")};
    auto view = shownView();
    QWidget *first = view->row(QStringLiteral("a"));
    QWidget *second = view->row(QStringLiteral("b"));
    ASSERT_TRUE(first && second);
    // Expects an empty answer, so a failure prints the rows the helper found fault with.
    EXPECT_EQ(test::rowsWithoutAHairlineUnder(*view, {first, second}), QStringList());
}

TEST_F(CronJobsSettingsViewTest, ASwitchWaitsForTheServerAndAFailureOutlivesTheReload)
{
    service.jobs = {job("a", "1", true), job("b", "2", true)};
    auto view = shownView();
    // Drops the listing made by the first load, so the comparison below sees just the toggle and
    // what follows it.
    service.calls.clear();

    service.gate.holding = true;
    // Keyboard focus is only reported for an active window, so the focus checks below would mean
    // nothing without this.
    ASSERT_TRUE(test::showActive(*view));
    view->switchOf(QStringLiteral("a"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->switchOf(QStringLiteral("a")), Qt::Key_Space);
    EXPECT_TRUE(view->switchOf(QStringLiteral("a"))->isChecked()) << "still the loaded value";
    // A pending change locks deletion in its own row and leaves the other row usable.
    EXPECT_FALSE(view->deleteButton(QStringLiteral("a"))->isEnabled());
    EXPECT_TRUE(view->switchOf(QStringLiteral("b"))->isEnabled());
    // The switch keeps the keyboard while its change goes; a second press sends nothing.
    EXPECT_EQ(QApplication::focusWidget(), view->switchOf(QStringLiteral("a")));
    QTest::keyClick(view->switchOf(QStringLiteral("a")), Qt::Key_Space);
    service.gate.open();
    ASSERT_TRUE(settled());
    // Two key presses gave one change, followed by the reload. A second "enabled" entry would mean
    // that the press during the wait had got through.
    EXPECT_EQ(service.calls, (QStringList{"enabled a off", "list"}));
    EXPECT_FALSE(view->switchOf(QStringLiteral("a"))->isChecked()) << "the server's value after the reload";
    EXPECT_TRUE(view->switchOf(QStringLiteral("a"))->isEnabled());
    // The reload replaced the widget that had focus, so the view has to hand focus on to the new
    // switch for the same job.
    EXPECT_EQ(QApplication::focusWidget(), view->switchOf(QStringLiteral("a"))) << "the rebuilt row's switch";

    // Applies to the next change alone, so the second attempt at the same deletion goes through.
    service.changes.push_back(test::failure(CronJobsClientError::http(500, QStringLiteral("boom"))));
    view->deleteButton(QStringLiteral("b"))->click();
    ASSERT_TRUE(settled());
    // A failed change keeps the list in view with a line of its own, unlike a failed load, which
    // replaces the list.
    EXPECT_EQ(view->content(), CronJobsSettingsView::Content::list);
    // This pointer is used again after later reloads, so the line has to be part of the view
    // itself and not of the rebuilt rows.
    auto *line = view->findChild<QLabel *>(QStringLiteral("cronActionError"));
    EXPECT_TRUE(line->isVisibleTo(view.get()));
    EXPECT_EQ(line->text(),
              QStringLiteral("Couldn't delete “Job b”. The server had a problem — try again in a moment."))
        << "what failed, then why";
    EXPECT_TRUE(view->row(QStringLiteral("b")));

    // Deleting the only other job: the line goes with the success, and the last one leaves an empty state.
    view->deleteButton(QStringLiteral("b"))->click();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(line->isVisibleTo(view.get()));
    // Job "a" is still there, switched off, and removing it empties the list.
    view->deleteButton(QStringLiteral("a"))->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->content(), CronJobsSettingsView::Content::empty);
}

TEST_F(CronJobsSettingsViewTest, ContentFollowsErrorLoadingAndJobs)
{
    service.gate.holding = true;
    // Built directly rather than through shownView(), which waits for the load to finish and would
    // time out while the gate is held.
    auto view = std::make_unique<CronJobsSettingsView>(service);
    view->show();
    EXPECT_EQ(view->content(), CronJobsSettingsView::Content::list) << "the first load shows an empty list";
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("cronSpinner"))->isVisibleTo(view.get()));
    service.gate.open();
    ASSERT_TRUE(settled());
    // An empty list counts as "empty" only once the load is done; until then the spinner
    // accompanies it.
    EXPECT_EQ(view->content(), CronJobsSettingsView::Content::empty);

    // Gives the model a job to hold on to when the next load fails.
    service.jobs = {job("a", "1")};
    view->refresh();
    ASSERT_TRUE(settled());
    // An answer that can't be decoded gets its own sentence, and the internal detail "missing jobs
    // array" is not part of it.
    service.lists.push_back(test::failure(CronJobsClientError::decode(QStringLiteral("missing jobs array"))));
    view->refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->content(), CronJobsSettingsView::Content::error);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("cronErrorText"))->text(),
              QStringLiteral("The server gave an answer Ondi couldn't read — try again."));
    EXPECT_EQ(view->model().jobs().size(), 1) << "hidden, not erased";
    // The way on is under the reason, not only the header's small refresh.
    auto *retry = view->findChild<QAbstractButton *>(QStringLiteral("cronRetry"));
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(retry->isVisibleTo(view.get()));
    ASSERT_TRUE(retry->isEnabled());
    // The queued failure has been used up, so this listing succeeds and the job comes back into
    // view.
    retry->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->content(), CronJobsSettingsView::Content::list);
}

} // namespace
} // namespace quillstead
