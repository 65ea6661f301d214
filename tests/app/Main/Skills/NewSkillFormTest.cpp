/*
 * Drives the skill form through its child widgets, found by object name or button text, with a
 * fake store, a manual clock and job callbacks that run in memory. The fixture owns these and the
 * form gets pointers to them, so they have to outlive the form. One test fills in and saves a new
 * skill on an hourly schedule, one checks the layout in a narrow window, and one opens an existing
 * skill after the store has failed. Results are read from widget texts, recorded job calls and the
 * form's signals.
 */
#include "app/Main/Skills/NewSkillForm.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/FakeSkills.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "ui/AppAppearance.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Each entry is the job's name, a bar and its cron expression, such as "Weekly digest|0 * * * *".
struct Calls
{
    QStringList jobs;
};

// The strings are taken by value so that the coroutine frame holds its own copies. The Calls
// pointer is not copied deeply and must stay valid until the task ends.
QCoro::Task<QString> createJob(Calls *calls, QString name, QString cron, QString, QString)
{
    calls->jobs.append(name + QLatin1Char('|') + cron);
    co_return QStringLiteral("j1");
}

QCoro::Task<std::optional<QString>> deleteJob(Calls *, QString)
{
    co_return std::nullopt;
}

class NewSkillFormTest : public ::testing::Test
{
protected:
    NewSkillFormModel::Dependencies deps()
    {
        // The lambdas copy this pointer instead of referring to a local, so they still work after
        // deps() has returned, for as long as the fixture lives.
        Calls *c = &calls;
        return {.store = &store,
                .createJob = [c](QString n, QString cr, QString z, QString p) { return createJob(c, n, cr, z, p); },
                .deleteJob = [c](QString id) { return deleteJob(c, id); },
                .timeZoneId = [] { return QStringLiteral("UTC"); },
                .clock = &clock};
    }
    // Searches the whole tree below the form and gives null when no child has both this name and
    // type T. Where absence is possible, check for null before using the result.
    template <typename T>
    T *child(QWidget &form, const char *name)
    {
        return form.findChild<T *>(QLatin1String(name));
    }

    test::FakeSkillsStore store;
    test::ManualClock clock;
    Calls calls;
};

TEST_F(NewSkillFormTest, CreateModeSchedulesAnHourlyAutomation)
{
    NewSkillForm form(deps(), std::nullopt);
    EXPECT_EQ(child<QLabel>(form, "title")->text(), QStringLiteral("New helper"));
    QPushButton *save = child<QPushButton>(form, "save");
    EXPECT_EQ(save->text(), QStringLiteral("Save helper"));
    EXPECT_FALSE(save->isEnabled());
    // Enabled just long enough to check the primary look, then put back, so that the later checks
    // see only what the form itself does to the button.
    save->setEnabled(true);
    EXPECT_TRUE(AppAppearance::drawsAsPrimary(*save)) << "the form's one primary button";
    save->setEnabled(false);
    // One name for what the form makes: the Helpers screen's.
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("automation"), Qt::CaseInsensitive))
            << label->text().toStdString();
    }

    child<QLineEdit>(form, "name")->setText(QStringLiteral("Weekly digest"));
    child<QPlainTextEdit>(form, "description")->setPlainText(QStringLiteral("Use on Mondays"));
    // A name and a description are not enough to save; the instructions are what is still needed.
    EXPECT_FALSE(save->isEnabled());
    child<QPlainTextEdit>(form, "instructions")->setPlainText(QStringLiteral("Summarise the week"));
    EXPECT_TRUE(save->isEnabled());

    child<QCheckBox>(form, "scheduleSwitch")->setChecked(true);
    // Found by its visible text. It stays null when no button matches, so the assertion has to
    // come before the click.
    QPushButton *hourly = nullptr;
    for (QPushButton *button : form.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Every hour"))
            hourly = button;
    }
    ASSERT_NE(hourly, nullptr);
    hourly->click();
    EXPECT_TRUE(hourly->isChecked());
    // The chosen schedule is said in its words only, never as the backend writes it.
    for (const QLabel *label : form.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("* *"))) << label->text().toStdString();

    QList<Skill> saved;
    // Connected before the click so that the signal cannot be missed. Saving runs through
    // coroutine tasks, so the test then processes events until the signal arrives or the wait runs
    // out.
    QObject::connect(&form, &NewSkillForm::saved, [&](const Skill &skill) { saved.append(skill); });
    save->click();
    test::processEventsUntil([&] { return !saved.isEmpty(); }, 2000);
    // Cron reads "0 * * * *" as minute 0 of every hour. Comparing the whole list also shows that
    // exactly one job was created.
    EXPECT_EQ(calls.jobs, QStringList{QStringLiteral("Weekly digest|0 * * * *")});
    ASSERT_EQ(saved.size(), 1);
    // The id "j1" returned by createJob comes back as a trigger with the "cron_job:" prefix.
    EXPECT_EQ(saved[0].triggers, QStringList{QStringLiteral("cron_job:j1")});
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&form));
}

// In a sheet narrower than the chips stand in one row they wrap: the form and its fields keep their width.
TEST_F(NewSkillFormTest, ScheduleChipsWrapRatherThanWidenTheForm)
{
    QWidget sheet;
    auto *layout = new QVBoxLayout(&sheet);
    // Allocated on the heap because adding it to the layout makes the sheet its parent, and the
    // sheet deletes it.
    auto *form = new NewSkillForm(deps(), std::nullopt);
    layout->addWidget(form);
    sheet.resize(480, 900);
    sheet.show();
    // Lets the first layout take effect; a width read earlier would not be the one to compare
    // with.
    QCoreApplication::processEvents();
    QLineEdit *name = child<QLineEdit>(*form, "name");
    const int nameWidth = name->width();

    child<QCheckBox>(*form, "scheduleSwitch")->setChecked(true);
    // Laying out one level can post a request for the next, so several passes are made before
    // anything is measured.
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(sheet.width(), 480);
    EXPECT_EQ(name->width(), nameWidth);
    QWidget *box = child<QWidget>(*form, "schedule");
    int lines = 0;
    // No chip inside the box has a top of -1, so the first one starts a line. Tops of 0, 0 and 30
    // would count as two lines.
    int lastTop = -1;
    for (QPushButton *chip : box->findChildren<QPushButton *>()) {
        const QRect inBox(chip->mapTo(box, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(box->rect().contains(inBox)) << chip->text().toStdString();
        if (inBox.top() != lastTop)
            ++lines;
        lastTop = inBox.top();
    }
    EXPECT_GT(lines, 1) << "the chips wrapped";
}

TEST_F(NewSkillFormTest, EditModeShowsTheSkillAndAnEarlierStoreError)
{
    store.succeeds = false;
    store.failureText = QStringLiteral("Skills request failed (500): oops");
    // Must run before the form is built: the form is expected to show an error the store already
    // holds.
    test::waitForTask(store.update(QStringLiteral("x"), {})); // leaves the store's error
    const Skill skill{QStringLiteral("s1"),
                      QStringLiteral("digest"),
                      QStringLiteral("d"),
                      QStringLiteral("i"),
                      {QStringLiteral("weekly"), QStringLiteral("cron_job:j1")},
                      0,
                      std::nullopt,
                      clock.now(),
                      clock.now(),
                      std::nullopt};
    NewSkillForm form(deps(), skill);
    EXPECT_EQ(child<QLabel>(form, "title")->text(), QStringLiteral("Edit helper"));
    EXPECT_EQ(child<QPushButton>(form, "save")->text(), QStringLiteral("Save changes"));
    // Only the plain trigger is offered for editing. "cron_job:j1" is left out of the field and
    // shows up as the schedule sentence instead.
    EXPECT_EQ(child<QLineEdit>(form, "triggers")->text(), QStringLiteral("weekly"));
    EXPECT_EQ(child<QWidget>(form, "schedule"), nullptr);
    ASSERT_NE(child<QLabel>(form, "scheduleText"), nullptr);
    EXPECT_EQ(child<QLabel>(form, "scheduleText")->text(), QStringLiteral("Runs on its own schedule."));
    EXPECT_EQ(child<QLabel>(form, "error")->text(), QStringLiteral("Skills request failed (500): oops"));

    bool cancelled = false;
    QObject::connect(&form, &NewSkillForm::cancelled, [&] { cancelled = true; });
    child<QPushButton>(form, "close")->click();
    EXPECT_TRUE(cancelled);
}

} // namespace
} // namespace quillstead
