/*
 * Drives the widgets of the helpers screen against a scripted backend and checks what they show,
 * what they send and how they move. The tests on the shared fixture fill the `scheduled` and
 * `skills` stores, build a form, pane or view over them, act on it and let the event loop run
 * until the answer is in. What was sent is then read back from the backend's record by position,
 * so an extra request between the action and the check would shift the result. The ask bar, the
 * door and the plain view are also tested with no stores behind them. Motion tests fix the motion
 * setting before they build a widget, then run an animation to its end with finishMotion and
 * compare its result with whether there should have been one.
 */
#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/EditCronForm.h"
#include "app/Main/Helpers/HelperAskBar.h"
#include "app/Main/Helpers/HelperPills.h"
#include "app/Main/Helpers/HelperRow.h"
#include "app/Main/Helpers/HelpersView.h"
#include "app/Main/Helpers/LibraryDoor.h"
#include "app/Main/Helpers/OnCallRow.h"
#include "app/Main/Helpers/RunningPane.h"
#include "app/Main/Skills/LibraryView.h"
#include "tests/app/Main/Helpers/HelpersFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/CutTexts.h"
#include "tests/support/ScopedScreenMotion.h"
#include "ui/HelperPlaceholders.h"
#include "ui/LibraryCatalog.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

using namespace quillstead;
using test::finishMotion;

namespace {

struct FieldsRow
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold just
    // letters, digits and underscores.
    const char *name;
    QString cron;
    // The expected answer is about the number of fields alone, not about whether the schedule
    // makes sense.
    bool five;
};

class EditCronFieldsTest : public ::testing::TestWithParam<FieldsRow>
{
};

TEST_P(EditCronFieldsTest, SplitsAtBlanksOnly)
{
    EXPECT_EQ(EditCronForm::hasFiveFields(GetParam().cron), GetParam().five);
}

// Fields are the non-empty pieces between blanks. "0\t7 * * *" gives "0\t7", "*", "*", "*", which
// is four, so it fails, while the doubled blank in "0  7 * * *" adds no sixth piece. "a b c d e"
// passes because the pieces are counted and not read.
INSTANTIATE_TEST_SUITE_P(
    Rows, EditCronFieldsTest,
    ::testing::Values(FieldsRow{"daily", "0 7 * * *", true}, FieldsRow{"blanksAround", "  0 7 * * *  ", true},
                      FieldsRow{"doubleBlank", "0  7 * * *", true}, FieldsRow{"tabIsNoSeparator", "0\t7 * * *", false},
                      FieldsRow{"fourFields", "0 7 * *", false}, FieldsRow{"sixFields", "0 7 * * * *", false},
                      FieldsRow{"anyFiveWords", "a b c d e", true}, FieldsRow{"empty", "", false}),
    [](const ::testing::TestParamInfo<FieldsRow> &info) { return std::string(info.param.name); });

// Adds two lookups to the shared fixture: a job as the store now holds it, and the body of the
// newest cron request.
class HelpersScreenTest : public test::HelpersFixture
{
protected:
    // Gives a copy, so a test may change it without touching the store. The store must have been
    // refreshed first, or the id is not found.
    CronJob job(const QString &id) const
    {
        for (const CronJob &each : scheduled.jobs()) {
            if (each.id == id)
                return each;
        }
        // A missing id marks the test as failed but does not stop it. The caller gets an empty job
        // and goes on, so later checks may fail as a consequence of this one.
        ADD_FAILURE() << "no job " << id.toStdString();
        return {};
    }
    // Needs at least one recorded request, as back() on an empty list is undefined. After a change
    // that succeeds, the newest body is the "list" which re-reads the jobs, not the change itself.
    QJsonObject lastCronBody() const { return jsonOf(seen("/v1/internal/cron-job").back().body); }
};

TEST_F(HelpersScreenTest, EditFormChecksItsFieldsAndSelectsPresetsByExactText)
{
    // The form takes a job by value from the store, so the store has to be filled before job() is
    // called.
    test::waitForTask(scheduled.refresh());
    EditCronForm form(job(QStringLiteral("default-catchup")), scheduled);
    // The screen calls what it runs a helper; its form does too.
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("editCronTitle"))->text(), QStringLiteral("Edit helper"));
    EXPECT_EQ(form.accessibleName(), QStringLiteral("Edit helper"));
    EXPECT_EQ(form.resetButton(), nullptr); // managed but not changed by the user
    EXPECT_TRUE(form.canSave());
    EXPECT_EQ(form.saveButton()->look(), CardButton::Look::primary) << "the accent primary of every other form";

    form.cronField()->setText(QStringLiteral("0  7 * * *"));
    // Two blanks still split into five fields, so this can be saved. No chip lights up all the
    // same: a preset is matched on the text as it stands, not on the fields it splits into.
    EXPECT_TRUE(form.canSave());
    for (QPushButton *chip : form.presetChips())
        EXPECT_FALSE(chip->isChecked()) << chip->text().toStdString();
    // The tab joins the first two fields into one, which leaves four. The form then blocks saving
    // and explains itself in the hint, without any request.
    form.cronField()->setText(QStringLiteral("0\t7 * * *"));
    EXPECT_FALSE(form.canSave());
    EXPECT_FALSE(form.saveButton()->isEnabled());
    EXPECT_EQ(form.scheduleHint()->text(), QStringLiteral("Ondi can't read this schedule. Pick one above."));

    // A chip writes its own expression into the field. That replaces the unreadable text from
    // above, so the same click also has to bring the save button back.
    form.presetChips().at(1)->click();
    EXPECT_EQ(form.cronField()->text(), QStringLiteral("0 9 * * 1-5"));
    EXPECT_TRUE(form.presetChips().at(1)->isChecked());
    // The chip and the words beside the field are one describer's: they read alike.
    EXPECT_EQ(form.presetChips().at(1)->text(), QStringLiteral("Every weekday at 9:00 AM"));
    // Only the beginning is compared, because the hint may go on after the words it shares with
    // the chip.
    EXPECT_TRUE(form.scheduleHint()->text().startsWith(form.presetChips().at(1)->text()))
        << form.scheduleHint()->text().toStdString();
    EXPECT_TRUE(form.saveButton()->isEnabled());

    form.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.saveButton()->isEnabled());
    // A field of blanks is no valid name, yet it is not empty either, so its placeholder must stay
    // away until clear(). isHidden() is asked rather than isVisible(), since the form is never
    // shown and nothing in it would count as visible.
    EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("editCronNameFieldPlaceholder"))->isHidden());
    form.nameField()->clear();
    EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("editCronNameFieldPlaceholder"))->isHidden());
}

TEST_F(HelpersScreenTest, EditFormSavesTrimmedValuesInTheJobsOwnZone)
{
    const QString id = createJob(QStringLiteral("news"));
    test::waitForTask(scheduled.refresh());
    // The test never sets a time zone on the form, so the "Europe/Berlin" in the request below can
    // come from nowhere but the job it was given.
    EditCronForm form(job(id), scheduled);
    int saves = 0;
    QObject::connect(&form, &EditCronForm::saved, [&] { ++saves; });
    // Each of the three values has blanks or line breaks around it, so trimming is checked for the
    // name, the prompt and the schedule separately.
    form.nameField()->setText(QStringLiteral("  Morning news  "));
    form.promptField()->setPlainText(QStringLiteral("\nRead the news\n"));
    form.cronField()->setText(QStringLiteral(" 0 7 * * * "));
    // Returns before the answer is in. The two checks that follow must run before the event loop
    // does, or the saving state would already be over.
    form.save();
    EXPECT_TRUE(form.isSaving());
    EXPECT_FALSE(form.cancelButton()->isEnabled());
    ASSERT_TRUE(test::processEventsUntil([&] { return saves == 1; }));
    EXPECT_FALSE(form.isSaving());
    // The save is followed by a "list" request, so the update is the last body but one: with
    // bodies ending in update, list, it stands at size - 2.
    const QJsonObject update = jsonOf(seen("/v1/internal/cron-job").at(seen("/v1/internal/cron-job").size() - 2).body);
    EXPECT_EQ(update.value(QStringLiteral("action")).toString(), QStringLiteral("update"));
    EXPECT_EQ(update.value(QStringLiteral("name")).toString(), QStringLiteral("Morning news"));
    EXPECT_EQ(update.value(QStringLiteral("prompt")).toString(), QStringLiteral("Read the news"));
    EXPECT_EQ(update.value(QStringLiteral("cron_expr")).toString(), QStringLiteral("0 7 * * *"));
    EXPECT_EQ(update.value(QStringLiteral("timezone")).toString(), QStringLiteral("Europe/Berlin"));
    // Read from the store and not from the form: by the time `saved` is emitted, the re-read list
    // has already been taken in.
    EXPECT_EQ(job(id).name, QStringLiteral("Morning news"));
}

TEST_F(HelpersScreenTest, EditFormShowsTheStoresMessageOrItsOwn)
{
    test::waitForTask(scheduled.refresh());
    CronJob managed = job(QStringLiteral("default-catchup"));
    // Set on the local copy alone. A job that is managed and customized is what makes the form
    // build its reset button, which the unchanged job in the first test does not get.
    managed.customized = true;
    EditCronForm form(managed, scheduled);
    ASSERT_NE(form.resetButton(), nullptr);

    // The scripted answer has to be in place before save() sends its request. Its own text,
    // "down", must not reach the user: the line shows the store's wording for a server error.
    script("POST", "/v1/internal/cron-job", {{500, "down"}});
    form.save();
    ASSERT_TRUE(test::processEventsUntil([&] { return !form.isSaving(); }));
    EXPECT_EQ(form.errorLine()->text(), QStringLiteral("The server had a problem — try again in a moment."));
    // The text alone would not prove that the user sees it, so the line must also have been
    // unhidden.
    EXPECT_FALSE(form.errorLine()->isHidden());

    // Restoring on the stand-in answers with the default again, and the form reports it saved.
    int saves = 0;
    QObject::connect(&form, &EditCronForm::saved, [&] { ++saves; });
    form.resetToDefault();
    EXPECT_FALSE(form.resetButton()->isEnabled());
    ASSERT_TRUE(test::processEventsUntil([&] { return saves == 1; }));
    // A reset that succeeds ends like a save, by reading the jobs again, so the newest request is
    // the list.
    EXPECT_EQ(lastCronBody().value(QStringLiteral("action")).toString(), QStringLiteral("list"));

    // A refusal that leaves no message in the store (the account changed meanwhile).
    script("POST", "/v1/internal/cron-job", {{500, "down"}});
    form.resetToDefault();
    // The event loop has not run since the reset began, so the store is emptied before the refusal
    // is handled. The form then finds no message there and must fall back to its own words.
    scheduled.clear();
    ASSERT_TRUE(test::processEventsUntil([&] { return !form.isResetting(); }));
    EXPECT_EQ(form.errorLine()->text(), QStringLiteral("Couldn't reset to default."));
}

TEST_F(HelpersScreenTest, RunningPaneListsJobsThenOnCallSkillsAndPausesEveryJobThatIsOn)
{
    createJob(QStringLiteral("news"));
    // This one is created switched off. It gets a row like the others, but pausing has nothing to
    // do for it.
    createJob(QStringLiteral("old"), QStringLiteral("0 8 * * *"), false);
    createJob(QStringLiteral("digest"));
    // A reminder job belongs to the reminders list: not listed, not paused.
    createJob(QStringLiteral("stretch"), QStringLiteral("30 7 * * 1-5"), true,
              QStringLiteral("Remind the user: stretch"));
    // Three skills for three cases: one without triggers, one tied to a cron job, which is
    // therefore not on call, and one with an empty description, whose row must show the general
    // sentence.
    seedSkill("s1", "Summarise", {});
    seedSkill("s2", "Scheduled", {QStringLiteral("cron_job:job-9")});
    seedSkill("s3", "Quiet", {}, "");
    loadStores();
    // The four jobs made above and "default-catchup", which the backend holds from the start.
    ASSERT_EQ(scheduled.jobs().size(), 5);
    RunningPane pane({&scheduled, &skills, {}, {}});
    EXPECT_TRUE(pane.emptyState()->isHidden());
    // Five jobs less the reminder. The job that is off still counts here.
    EXPECT_EQ(pane.jobRows().size(), 4);
    ASSERT_EQ(pane.onCallRows().size(), 2);
    EXPECT_EQ(pane.onCallRows().at(0)->accessibleName(), QStringLiteral("Summarise"));
    EXPECT_EQ(pane.onCallRows().at(1)->findChild<QLabel *>(QStringLiteral("onCallDesc"))->text(),
              QStringLiteral("A saved helper you can ask for anytime."));
    EXPECT_FALSE(pane.pauseAllButton()->isHidden());

    // Kept as a pointer to show later that the pane updates this very row and does not build a new
    // one.
    HelperRow *firstRow = pane.jobRows().first();
    // Counted beforehand, so that updates sent while the jobs were set up do not matter to the
    // result.
    const qsizetype updatesBefore = cronActions().count(QStringLiteral("update"));
    pane.pauseAllButton()->click();
    // Four of the five jobs are on: the default, "news", "digest" and the reminder. Pausing the
    // three that are listed leaves one active.
    ASSERT_TRUE(test::processEventsUntil([&] { return scheduled.activeCount() == 1; }));
    // One more pass, so that work still queued when the count fell is done before the pane is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(cronActions().count(QStringLiteral("update")), updatesBefore + 3);
    // The button goes although the reminder is still active, so it depends on the listed jobs and
    // not on the store's active count.
    EXPECT_TRUE(pane.pauseAllButton()->isHidden());
    // Rows are kept by id across changes.
    EXPECT_EQ(pane.jobRows().first(), firstRow);
    EXPECT_FALSE(firstRow->toggle()->isOn());
}

TEST_F(HelpersScreenTest, RunningPaneIsEmptyWithOnlyScheduledSkillsAndShowsBothErrors)
{
    test::waitForTask(scheduled.refresh());
    // With the default job gone and a single skill that runs on a schedule, neither list has a
    // row, which is what the empty state needs.
    test::waitForTask(scheduled.deleteJob(QStringLiteral("default-catchup")));
    seedSkill("s2", "Scheduled", {QStringLiteral("cron_job:job-9")});
    test::waitForTask(skills.refresh());
    RunningPane pane({&scheduled, &skills, {}, {}});
    EXPECT_FALSE(pane.emptyState()->isHidden());
    EXPECT_TRUE(pane.pauseAllButton()->isHidden());
    EXPECT_TRUE(pane.errorLines().isEmpty());

    // Both failures are scripted before the stores load again. The pane already exists, so its
    // error lines have to appear through the stores' changes and not when it is built.
    script("POST", "/v1/internal/cron-job", {{500, "jobs down"}});
    devbackend::scriptSkillsAnswers(backend, "GET /chat/skills", {{500, "skills down"}});
    loadStores();
    const QList<QLabel *> lines = pane.errorLines();
    ASSERT_EQ(lines.size(), 2);
    // The order is fixed: the skills' error stands above that of the jobs.
    EXPECT_EQ(lines.at(0)->objectName(), QStringLiteral("skillsError"));
    EXPECT_EQ(lines.at(1)->text(), QStringLiteral("The server had a problem — try again in a moment."));
}

TEST_F(HelpersScreenTest, RunningPanesEmptyStateShowsItsTextsWhole)
{
    test::waitForTask(scheduled.refresh());
    test::waitForTask(scheduled.deleteJob(QStringLiteral("default-catchup")));
    // Once wide and once narrow, where texts have to wrap. A new pane for each width keeps the
    // first layout from influencing the second.
    for (const int width : {900, 420}) {
        RunningPane pane({&scheduled, &skills, {}, {}});
        test::showLaidOut(pane, width);
        ASSERT_FALSE(pane.emptyState()->isHidden());
        // cutTexts lists the texts that do not fit, so an empty list means that all of them are
        // shown whole.
        EXPECT_EQ(test::cutTexts(*pane.emptyState()), QStringList()) << width;
    }
}

TEST_F(HelpersScreenTest, RunningPaneEditsAJobInASheetAndCancelSendsNothing)
{
    test::waitForTask(scheduled.refresh());
    RunningPane pane({&scheduled, &skills, {}, {}});
    // Taken after the pane is built, so requests made up to then are not blamed on the sheet.
    const qsizetype requests = seen("/v1/internal/cron-job").size();
    pane.editJob(QStringLiteral("default-catchup"));
    ASSERT_NE(pane.jobSheet(), nullptr);
    auto *form = pane.jobSheet()->findChild<EditCronForm *>();
    ASSERT_NE(form, nullptr);
    form->cancelButton()->click();
    // The sheet does not have to be gone when click() returns; the event loop runs until the pane
    // no longer holds it.
    ASSERT_TRUE(test::processEventsUntil([&] { return pane.jobSheet() == nullptr; }));
    EXPECT_EQ(seen("/v1/internal/cron-job").size(), requests);
}

TEST(HelperAskBarTest, RotatesWhileEmptyAndWrapsAndFreezesWhileTyping)
{
    HelperAskBar bar(620);
    const QStringList &prompts = HelperPrompts::rotating();
    // With a single prompt, rotating would come back to the same index and the checks below would
    // prove nothing.
    ASSERT_GE(prompts.size(), 2);
    EXPECT_EQ(bar.placeholder()->text(), prompts.first());
    bar.rotate();
    EXPECT_EQ(bar.placeholderIndex(), 1);
    bar.field()->setText(QStringLiteral("draft"));
    // The bar is never shown, so isVisible() would be false in any case. isVisibleTo() asks
    // whether the label would be seen if the bar were.
    EXPECT_FALSE(bar.placeholder()->isVisibleTo(&bar));
    // Text in the field holds the rotation where it is: the index stays 1, so clearing the field
    // brings back the second prompt and not the first or the third.
    bar.rotate();
    EXPECT_EQ(bar.placeholderIndex(), 1);
    bar.field()->clear();
    EXPECT_EQ(bar.placeholder()->text(), prompts.at(1));
    // Starts at index 1 and turns size - 1 times, which ends just past the last prompt. With four
    // prompts it goes 1, 2, 3, 0.
    for (int i = 1; i < prompts.size(); ++i)
        bar.rotate();
    EXPECT_EQ(bar.placeholderIndex(), 0);
    EXPECT_EQ(bar.height(), HelperAskBar::barHeight);
    EXPECT_LE(bar.maximumWidth(), 620);
}

// The door and the library's search field count one set, whoever builds the screen.
TEST(LibraryDoorTest, CountsTheEntriesTheLibraryShows)
{
    const QString entries = QString::number(Library::allSkills().size());
    // Built without stores, so the count can come from the catalog alone.
    HelpersView view({});
    EXPECT_EQ(view.libraryDoor()->countBadge()->text(), entries + QStringLiteral(" helpers"));
    // The blanks on both sides make the number match as a whole word; otherwise 12 would also be
    // found in 112.
    EXPECT_TRUE(LibraryView::placeholder().contains(QStringLiteral(" ") + entries + QStringLiteral(" ")))
        << LibraryView::placeholder().toStdString();
}

// The ask bar and the library door sit centred under the centred headline, narrow or wide.
TEST(HelpersViewTest, TheAskBarAndTheDoorAreCentredUnderTheHeadline)
{
    for (const int width : {700, 1000, 1400}) {
        HelpersView view({});
        view.resize(width, 800);
        view.show();
        // Positions are settled by the layout, which needs the events that follow show().
        QApplication::processEvents();
        const QWidget *headline = view.findChild<QWidget *>(QStringLiteral("discoverHeadline"));
        ASSERT_NE(headline, nullptr);
        // The middle of the widget's upper edge in the view's coordinates, so that widgets with
        // different parents can be compared.
        const auto centre
            = [&](const QWidget *widget) { return widget->mapTo(&view, QPoint(widget->width() / 2, 0)).x(); };
        // Halving an odd width drops half a pixel, so two centred widgets may differ by one.
        EXPECT_NEAR(centre(view.askBar()), centre(headline), 1) << width;
        EXPECT_NEAR(centre(view.libraryDoor()), centre(headline), 1) << width;
        // Centring a widget can shrink it to its preferred size, so its width is checked as well.
        EXPECT_GT(view.askBar()->width(), 400) << width << ": still as wide as it may be";
    }
}

// The hint is a sentence: it names the key with its side, as only that key is grabbed ("hold Alt" sent
// people to the left one, which does nothing).
TEST(HelpersViewTest, TheHintNamesTheAssistantKeyWithItsSide)
{
    HelpersView view({});
    const auto *cap = view.findChild<QLabel *>(QStringLiteral("hintKeycap"));
    ASSERT_NE(cap, nullptr);
    // The first of each pair is set and the second is expected. A label is shown as given; an
    // empty one falls back to "Right Alt". As the same view is used throughout, the last row also
    // shows that "Shift+Super+K" does not linger.
    for (const auto &[label, shown] : {std::pair{QStringLiteral("Right Alt"), QStringLiteral("Right Alt")},
                                       std::pair{QStringLiteral("Left Super"), QStringLiteral("Left Super")},
                                       std::pair{QStringLiteral("Shift+Super+K"), QStringLiteral("Shift+Super+K")},
                                       std::pair{QString(), QStringLiteral("Right Alt")}}) {
        view.setAssistantKeyLabel(label);
        EXPECT_EQ(cap->text(), shown) << label.toStdString();
    }
}

TEST(LibraryDoorTest, CountStaysPluralAndTheWholeCardOpens)
{
    EXPECT_EQ(LibraryDoor::countText(0), QStringLiteral("0 helpers"));
    EXPECT_EQ(LibraryDoor::countText(1), QStringLiteral("1 helpers"));
    LibraryDoor door;
    int opens = 0;
    QObject::connect(&door, &QAbstractButton::clicked, [&] { ++opens; });
    // The door's height follows from its width, so both are set together.
    door.resize(600, door.heightForWidth(600));
    door.click();
    EXPECT_EQ(opens, 1);
    // A narrow card is taller: the summary wraps.
    EXPECT_GT(door.heightForWidth(260), door.heightForWidth(600));
}

TEST_F(HelpersScreenTest, ScreenCountsSendsRequestsAndReturnsFromTheLibraryToItsTab)
{
    createJob(QStringLiteral("news"));
    seedSkill("s1", "Summarise", {});
    seedSkill("s2", "Scheduled", {QStringLiteral("cron_job:job-9")});
    // Declared before the view, whose callback writes into it by reference.
    QStringList asked;
    HelpersView view(
        {.ask = [&](const QString &text) { asked.append(text); }, .scheduled = &scheduled, .skills = &skills});
    // Nothing is loaded yet: the stores are filled when the view is shown. Until then the
    // accessible name leaves the number out instead of saying zero.
    EXPECT_EQ(view.runningCount(), 0);
    EXPECT_EQ(view.runningSegment()->accessibleName(), QStringLiteral("Running"));
    view.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return !skills.skills().isEmpty(); }));
    // The jobs are "default-catchup" and "news", the skill is "Summarise". "Scheduled" belongs to
    // a cron job and is not counted.
    EXPECT_EQ(view.runningCount(), 3); // two jobs and one on-call skill
    EXPECT_EQ(view.runningSegment()->accessibleName(), QStringLiteral("Running, 3"));
    EXPECT_EQ(cronActions().first(), QStringLiteral("create"));

    // Blanks are handed on as they were typed, neither trimmed nor refused, and the field is
    // emptied as after any other request.
    view.askBar()->field()->setText(QStringLiteral("   "));
    view.askBar()->sendButton()->click();
    EXPECT_TRUE(view.askBar()->field()->text().isEmpty());
    view.askBar()->field()->setText(QStringLiteral("Brief me daily"));
    Q_EMIT view.askBar()->field()->returnPressed();
    EXPECT_TRUE(view.askBar()->field()->text().isEmpty());
    ASSERT_FALSE(view.exampleChips().isEmpty());
    view.exampleChips().first()->click();
    // All three ways to ask end in the same callback, in this order. The chip hands over its seed,
    // which need not be the text it shows.
    EXPECT_EQ(asked, (QStringList{"   ", "Brief me daily", HelperPrompts::examples().first().seed}));

    view.runningSegment()->click();
    EXPECT_EQ(view.tab(), HelperTab::running);
    // The two segments are tabs of which one is chosen; the pages' scroll areas are no stops of their own.
    QAccessibleInterface *segment = QAccessible::queryAccessibleInterface(view.runningSegment());
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->role(), QAccessible::PageTab);
    EXPECT_TRUE(segment->state().selected);
    EXPECT_TRUE(test::everyNodeReadsAsWhatItIs(&view));
    view.setLibraryOpen(true);
    ASSERT_NE(view.library(), nullptr);
    view.library()->findChild<QPushButton *>(QStringLiteral("libraryBack"))->click();
    EXPECT_FALSE(view.isLibraryOpen());
    EXPECT_EQ(view.tab(), HelperTab::running);
}

MotionValue *slideOf(QWidget *page)
{
    // Looks at direct children alone, so a motion deeper inside the page is not taken for the
    // page's own slide. Gives null if there is none.
    return page->findChild<MotionValue *>(QStringLiteral("slideFromTrailing"), Qt::FindDirectChildrenOnly);
}

TEST_F(HelpersScreenTest, TabsLibraryAndPlaceholderMoveOnlyWithMotionAndEndWhole)
{
    for (const bool reduced : {false, true}) {
        const char *name = reduced ? "reduced" : "animated";
        // In force before the view is built and until the round ends, so everything inside runs
        // under one setting.
        test::ScopedScreenMotion motion(reduced);
        HelpersView view({.scheduled = &scheduled, .skills = &skills});
        view.resize(900, 700);
        view.show();

        view.runningSegment()->click();
        EXPECT_EQ(view.tab(), HelperTab::running) << name;
        // finishMotion is expected to return true when an animation ran and false when the change
        // came at once, so comparing with !reduced covers both rounds.
        EXPECT_EQ(finishMotion(view.pageFade(), HelpersView::tabMs, name), !reduced) << name;
        EXPECT_EQ(view.runningPane()->graphicsEffect(), nullptr) << name << ": the page is left faded";
        // Back before the fade ends: the page cut short is whole at once.
        view.discoverSegment()->click();
        // Three changes with no time between them, so with motion on each new fade begins while
        // the one before is under way. A page dropped in the middle must not keep its opacity
        // effect.
        view.runningSegment()->click();
        view.discoverSegment()->click();
        EXPECT_EQ(view.runningPane()->graphicsEffect(), nullptr) << name;
        finishMotion(view.pageFade(), HelpersView::tabMs, name);
        EXPECT_EQ(view.discoverScroll()->graphicsEffect(), nullptr) << name;
        view.runningSegment()->click();
        finishMotion(view.pageFade(), HelpersView::tabMs, name);

        view.setLibraryOpen(true);
        // The library deletes itself after it has left. A QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<QWidget> library = view.library();
        ASSERT_NE(library, nullptr);
        if (!reduced) {
            EXPECT_GT(library->x(), 0) << "the library starts outside, at the trailing edge";
        }
        EXPECT_EQ(finishMotion(slideOf(library), HelpersView::libraryOpenMs, name), !reduced) << name;
        EXPECT_EQ(library->x(), 0) << name;
        EXPECT_EQ(library->graphicsEffect(), nullptr) << name;

        library->findChild<QPushButton *>(QStringLiteral("libraryBack"))->click();
        EXPECT_FALSE(view.isLibraryOpen()) << name << ": the state changes at once";
        EXPECT_EQ(view.tab(), HelperTab::running) << name;
        // With motion the view already counts as closed while the widget is still sliding out, so
        // isLibraryOpen() and the widget's visibility differ for that time.
        EXPECT_EQ(library->isVisible(), !reduced) << name << ": the library leaves over the tabs";
        EXPECT_EQ(finishMotion(slideOf(library), HelpersView::libraryCloseMs, name), !reduced) << name;
        ASSERT_FALSE(library.isNull()) << name;
        EXPECT_TRUE(library->isHidden()) << name;
        // Deferred deletions wait for the event loop to get back to the right level. Asking for
        // this event type delivers them here, so the next line can check that the widget is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(library.isNull()) << name << ": the library is gone once it has left";
        // Closing also fades the tabs back in, over the library's closing time and not over the
        // usual time for a tab.
        EXPECT_EQ(finishMotion(view.pageFade(), HelpersView::libraryCloseMs, name), !reduced) << name;
        EXPECT_EQ(view.runningPane()->parentWidget()->parentWidget()->graphicsEffect(), nullptr) << name;

        // The ask bar and the door follow the screen's motion.
        view.discoverSegment()->click();
        finishMotion(view.pageFade(), HelpersView::tabMs, name);
        view.askBar()->rotate();
        EXPECT_EQ(finishMotion(view.askBar()->crossFade(), HelperAskBar::crossFadeMs, name), !reduced) << name;
        // Sent straight to the door, so the test does not depend on where the mouse pointer is.
        // The three points are the local, window and global positions.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(view.libraryDoor(), &enter);
        EXPECT_EQ(finishMotion(view.libraryDoor()->lift(), LibraryDoor::hoverMs, name), !reduced) << name;
        // The lift reaches its full value either way; reduced motion takes away the path and not
        // the result.
        EXPECT_EQ(view.libraryDoor()->lift()->value(), 1) << name;
    }
}

TEST(HelperAskBarTest, ANewPlaceholderCrossFadesAndTypingEndsItAtOnce)
{
    test::ScopedScreenMotion motion(false);
    HelperAskBar bar(620);
    // Switched on by hand, as the bar stands alone here without a view to do it.
    bar.setAnimated(true);
    bar.resize(620, HelperAskBar::barHeight);
    bar.show();
    const QStringList &prompts = HelperPrompts::rotating();
    bar.rotate();
    // Two labels take part in the cross-fade: one keeps the old prompt while it goes, the other
    // already has the new one.
    EXPECT_TRUE(bar.leavingPlaceholder()->isVisible());
    EXPECT_EQ(bar.leavingPlaceholder()->text(), prompts.at(0));
    EXPECT_EQ(bar.placeholder()->text(), prompts.at(1));
    EXPECT_TRUE(finishMotion(bar.crossFade(), HelperAskBar::crossFadeMs, "rotate"));
    EXPECT_FALSE(bar.leavingPlaceholder()->isVisible());
    // The effect is there for the length of the fade alone and is removed when it ends.
    EXPECT_EQ(bar.placeholder()->graphicsEffect(), nullptr);

    bar.rotate();
    ASSERT_TRUE(bar.crossFade()->isRunning());
    // One character is enough to stop the fade and hide both labels, so no prompt is left under
    // the typed text.
    bar.field()->setText(QStringLiteral("d"));
    EXPECT_FALSE(bar.crossFade()->isRunning());
    EXPECT_FALSE(bar.leavingPlaceholder()->isVisible());
    EXPECT_FALSE(bar.placeholder()->isVisible());
    // Nothing changes while typing, so nothing fades.
    bar.rotate();
    EXPECT_FALSE(bar.crossFade()->isRunning());
    bar.field()->clear();
    EXPECT_EQ(bar.placeholder()->graphicsEffect(), nullptr);
    // Two turns with an empty field moved the index from 0 to 2. The third came while there was
    // text and did not count.
    EXPECT_EQ(bar.placeholder()->text(), prompts.at(2));
}

TEST(LibraryDoorTest, HoverLiftsGlowsAndShiftsTheArrowThenReturnsToRest)
{
    // Screen motion stays on in both rounds, so the second one tests the door's own switch.
    for (const bool animated : {true, false}) {
        const char *name = animated ? "animated" : "at once";
        test::ScopedScreenMotion motion(false);
        LibraryDoor door;
        door.setAnimated(animated);
        door.resize(600, door.heightForWidth(600));
        door.show();
        // Taken after show(), when the arrow has its place, so that later positions are measured
        // from there.
        const QPoint arrowAtRest = door.arrow()->pos();
        // The body rests one pixel down and rises to 0 under the pointer, so the lift stays inside
        // the door's own area.
        EXPECT_EQ(door.body()->y(), 1) << name;
        // QColor keeps its alpha as an integer, so the value read back may differ slightly from
        // the one that was set.
        EXPECT_NEAR(door.glow()->color().alphaF(), LibraryDoor::restGlow, 0.01) << name;

        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&door, &enter);
        EXPECT_TRUE(door.isHovering()) << name;
        EXPECT_EQ(finishMotion(door.lift(), LibraryDoor::hoverMs, name), animated) << name;
        EXPECT_EQ(door.body()->y(), 0) << name;
        EXPECT_EQ(door.arrow()->pos(), arrowAtRest + QPoint(2, 0)) << name;
        EXPECT_NEAR(door.glow()->color().alphaF(), LibraryDoor::hoverGlow, 0.01) << name;

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&door, &leave);
        EXPECT_EQ(finishMotion(door.lift(), LibraryDoor::hoverMs, name), animated) << name;
        EXPECT_EQ(door.body()->y(), 1) << name;
        // Compared with the position at the start, so a shift that added up over enter and leave
        // would show.
        EXPECT_EQ(door.arrow()->pos(), arrowAtRest) << name << ": the arrow comes back to its place";
        EXPECT_NEAR(door.glow()->color().alphaF(), LibraryDoor::restGlow, 0.01) << name;
    }
}

} // namespace
