#include "app/Main/GettingToKnowYou/GettingToKnowYouView.h"
#include "app/Chat/ComposerState.h"
#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "core/Services/Config/NotificationHub.h"
#include "tests/app/Main/GettingToKnowYou/OverlayFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/CutTexts.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using devbackend::GatherCue;
using devbackend::ScriptedAnswer;

namespace {

GatherRun runFrom(GatherCue cue)
{
    return GatherEnvelope::decode(devbackend::gatherFetchAnswer(cue).body.c_str()).run.value();
}

// One table drives four functions with the same run, so a title, a close label and the two offers
// that contradict each other show up in the same row.
TEST(GettingToKnowYouCopy, TitlesFooterAndOffers)
{
    // Still a finished run with its facts in the list, but each is marked removed: the review
    // title stays while "forget all" goes.
    GatherRun allRemoved = runFrom(GatherCue::done);
    for (GatherFact &fact : allRemoved.facts)
        fact.stateRaw = QStringLiteral("removed");
    // The facts stay in place without ids, which is enough to withdraw "forget all"; the task does
    // not depend on them.
    GatherRun noIds = runFrom(GatherCue::done);
    for (GatherFact &fact : noIds.facts)
        fact.factId.reset();
    GatherRun doneWithoutTask = runFrom(GatherCue::done);
    doneWithoutTask.suggestedTask.reset();
    // A finished run's facts and task under a running status. The status decides: the title is the
    // live one and neither offer is made, although the data for both is there.
    GatherRun liveWithTask = runFrom(GatherCue::done);
    liveWithTask.statusRaw = QStringLiteral("running");
    // A status the app does not know counts as over, not as live. Without facts it reads like a
    // failure and closes with "Done", so the user is not left waiting.
    GatherRun unreadableStatus = runFrom(GatherCue::failedWithoutFacts);
    unreadableStatus.statusRaw = QStringLiteral("exploded");
    // With no reason given, the title falls back to the one for nothing connected, not the one for
    // reading turned off.
    GatherRun skippedForNoReason = runFrom(GatherCue::skippedOptedOut);
    skippedForNoReason.skipReason.reset();
    struct Row
    {
        const char *name;
        // Empty until the backend has answered with a run.
        std::optional<GatherRun> run;
        // Without a run this changes the title to "Reading didn't start". With a live run the
        // title stays and only the close label turns to "Done", since a run that cannot be
        // followed no longer promises to continue.
        bool failedToLoad;
        const char *title; // what the screen's state is, never a review it does not hold
        const char *close;
        bool forget;
        bool task;
    };
    const Row rows[] = {
        {"starting", std::nullopt, false, "Reading your recent work", "Continue in the background", false, false},
        {"failed to load", std::nullopt, true, "Reading didn't start", "Done", false, false},
        {"reading", runFrom(GatherCue::readingNothing), false, "Reading your recent work", "Continue in the background",
         false, false},
        {"finding", runFrom(GatherCue::readingWithDiscoveries), false, "Here's what I'm finding",
         "Continue in the background", false, false},
        {"failed to load with a live run", runFrom(GatherCue::readingNothing), true, "Reading your recent work", "Done",
         false, false},
        {"done", runFrom(GatherCue::done), false, "Here's who I think you are", "Done", true, true},
        {"every fact removed", allRemoved, false, "Here's who I think you are", "Done", false, true},
        {"no fact ids", noIds, false, "Here's who I think you are", "Done", false, true},
        {"done without a task", doneWithoutTask, false, "Here's who I think you are", "Done", true, false},
        {"live with a task", liveWithTask, false, "Here's what I'm finding", "Continue in the background", false,
         false},
        {"failed with facts", runFrom(GatherCue::failedWithFacts), false, "Here's who I think you are", "Done", false,
         false},
        {"failed without facts", runFrom(GatherCue::failedWithoutFacts), false, "I couldn't finish reading", "Done",
         false, false},
        {"an unreadable status without facts", unreadableStatus, false, "I couldn't finish reading", "Done", false,
         false},
        {"skipped", runFrom(GatherCue::skippedOptedOut), false, "Reading is turned off", "Done", false, false},
        {"nothing connected", runFrom(GatherCue::skippedNothingConnected), false, "Nothing to read yet", "Done", false,
         false},
        {"skipped for no reason given", skippedForNoReason, false, "Nothing to read yet", "Done", false, false},
    };
    for (const Row &row : rows) {
        // Names the row in each failure message. The checks below are EXPECTs, so one bad row does
        // not hide the rest.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GettingToKnowYouCopy::title(row.run, row.failedToLoad), QString::fromUtf8(row.title));
        EXPECT_EQ(GettingToKnowYouCopy::closeText(row.run, row.failedToLoad), QLatin1String(row.close));
        EXPECT_EQ(GettingToKnowYouCopy::offersForgetAll(row.run), row.forget);
        // Only whether a task is offered is compared here; its wording is checked on the button in
        // the view tests.
        EXPECT_EQ(GettingToKnowYouCopy::taskToOffer(row.run).has_value(), row.task);
    }
}

// While the run starts or goes on, a line says what it is doing and for how long; once it is over, or
// when a notice stands in its place, there is nothing to wait for.
TEST(GettingToKnowYouCopy, TheProgressLineFollowsTheRun)
{
    // The first source is finished and the second under way, so the line has to name the source
    // being read now, not the first in the list.
    GatherRun readingCalendar = runFrom(GatherCue::readingNothing);
    readingCalendar.sources[0].statusRaw = QStringLiteral("done");
    readingCalendar.sources[1].statusRaw = QStringLiteral("reading");
    // The run is still live but no source is being read: the gap between the last source and the
    // result, which has a line of its own.
    GatherRun nothingReading = runFrom(GatherCue::readingWithDiscoveries);
    for (GatherSource &source : nothingReading.sources)
        source.statusRaw = QStringLiteral("done");
    struct Row
    {
        const char *name;
        std::optional<GatherRun> run;
        bool failedToLoad;
        // Whole seconds since the start, shown as minutes and two-digit seconds: 65 gives 1:05,
        // and 754 is 12 × 60 + 34, so 12:34. When empty, the line drops the time and its
        // separator.
        std::optional<qint64> elapsed;
        // Empty means no line at all, which differs from a line without a time.
        std::optional<QString> line;
    };
    // No run yet and a queued run both read "Starting". The rows that expect no line still pass an
    // elapsed time, so it is the run's state that silences the line, not a missing time.
    const Row rows[] = {
        {"starting", std::nullopt, false, 0, QStringLiteral("Starting · 0:00")},
        {"starting, no time known", std::nullopt, false, std::nullopt, QStringLiteral("Starting")},
        {"queued", runFrom(GatherCue::queued), false, 7, QStringLiteral("Starting · 0:07")},
        {"reading", runFrom(GatherCue::readingNothing), false, 52, QStringLiteral("Reading Gmail · 0:52")},
        {"reading the next source", readingCalendar, false, 65, QStringLiteral("Reading Calendar · 1:05")},
        {"every source read", nothingReading, false, 754, QStringLiteral("Putting it together · 12:34")},
        {"failed to load", std::nullopt, true, 3, std::nullopt},
        {"done", runFrom(GatherCue::done), false, 90, std::nullopt},
        {"skipped", runFrom(GatherCue::skippedOptedOut), false, 2, std::nullopt},
        {"failed", runFrom(GatherCue::failedWithoutFacts), false, 40, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GettingToKnowYouCopy::progress(row.run, row.failedToLoad, row.elapsed), row.line);
    }
}

// The view on its own, without coordinator or overlay, bound to a view model from the gather
// fixture. The order of the fields matters: each is built from the one before it, and destruction
// in reverse takes the view down before the view model it refers to.
struct ScreenRun
{
    ScreenRun()
        : vm(f.make())
        , view(vm)
    {
        // A fixed size, and shown, so that layouts run and positions and cut texts can be
        // measured.
        view.resize(900, 700);
        view.show();
    }
    QWidget *content() const { return view.content(); }
    QStringList contentTexts(const char *name) const { return GatherScreen::texts(view, name); }
    QWidget *factRow(const QString &key) const { return GatherScreen::factRow(view, key); }
    QAbstractButton *rowButton(const QString &key, const char *name) const
    {
        return GatherScreen::rowButton(view, key, name);
    }
    // Brings the screen to the state of one cue by attaching to an existing run, so no start
    // request is sent. Returns once the fetch has landed and the view model is at rest: either no
    // task is left, or a live run's poll is asleep on the manual clock.
    void showRun(GatherCue cue)
    {
        // Scripted before attach, whose fetch consumes the answer.
        devbackend::scriptGatherRuns(f.backend, {cue});
        vm.attach(QStringLiteral("run-1"));
        // The count is read before the event loop turns again, so one more than it stands for the
        // fetch that attach set off.
        EXPECT_TRUE(f.settleAfter(f.targets().size() + 1));
        // Waiting on the event loop does not by itself run deletions posted with deleteLater.
        // Without this flush a search by name could still find rows from the earlier state and
        // count them twice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    GatherFixture f;
    // Points into the fixture, which owns the view model. Calling f.make() again would destroy it
    // and leave this reference and the view dangling.
    ContextGatherViewModel &vm;
    GettingToKnowYouView view;
};

// Takes each state through a real fetch and checks the whole page, so that a section that belongs
// to another state shows up as well as a missing one.
TEST(GettingToKnowYouView, EachStateShowsItsTitleContentAndFooter)
{
    struct Row
    {
        const char *name;
        GatherCue cue;
        const char *title;
        // The exact notices in order; an empty list requires that there are none.
        QStringList notices;
        bool sources;
        int factRows;
        bool people;
        bool voice;
        bool portrait;
        const char *close;
    };
    // The sections do not come and go together. Discoveries bring two facts, people and the voice
    // line but no portrait, while a failed run with five facts keeps its sources and shows none of
    // those three.
    const Row rows[] = {
        {"reading",
         GatherCue::readingNothing,
         "Reading your recent work",
         {},
         true,
         0,
         false,
         false,
         false,
         "Continue in the background"},
        {"finding",
         GatherCue::readingWithDiscoveries,
         "Here's what I'm finding",
         {},
         true,
         2,
         true,
         true,
         false,
         "Continue in the background"},
        {"review", GatherCue::done, "Here's who I think you are", {}, true, 5, true, true, true, "Done"},
        {"opted out",
         GatherCue::skippedOptedOut,
         "Reading is turned off",
         {ContextGatherPresentation::skippedCopy(QStringLiteral("opted_out"))},
         false,
         0,
         false,
         false,
         false,
         "Done"},
        {"nothing connected",
         GatherCue::skippedNothingConnected,
         "Nothing to read yet",
         {ContextGatherPresentation::skippedCopy(QStringLiteral("nothing_connected"))},
         false,
         0,
         false,
         false,
         false,
         "Done"},
        {"failed without facts",
         GatherCue::failedWithoutFacts,
         "I couldn't finish reading",
         {GettingToKnowYouCopy::somethingWentWrong},
         false,
         0,
         false,
         false,
         false,
         "Done"},
        {"failed with facts",
         GatherCue::failedWithFacts,
         "Here's who I think you are",
         {},
         true,
         5,
         false,
         false,
         false,
         "Done"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new screen and backend for each row, so nothing left over from the previous state can
        // satisfy a check.
        ScreenRun run;
        run.showRun(row.cue);
        // QLatin1String reads one byte per character, which holds while the table's texts are
        // ASCII. A title with a curly quote or a dash would need fromUtf8.
        EXPECT_EQ(run.view.title()->text(), QLatin1String(row.title));
        EXPECT_EQ(run.contentTexts("gatherNotice"), row.notices);
        EXPECT_EQ(bool(run.content()->findChild<QWidget *>(QStringLiteral("gatherSources"))), row.sources);
        EXPECT_EQ(run.content()->findChildren<QWidget *>(QStringLiteral("gatherFactRow")).size(), row.factRows);
        EXPECT_EQ(bool(run.content()->findChild<QWidget *>(QStringLiteral("gatherPeople"))), row.people);
        EXPECT_EQ(bool(run.content()->findChild<QWidget *>(QStringLiteral("gatherVoiceLine"))), row.voice);
        // Counted, not just looked up, so a portrait drawn twice fails too.
        EXPECT_EQ(run.contentTexts("gatherPortrait").size(), row.portrait ? 1 : 0);
        EXPECT_EQ(run.view.closeButton()->text(), QLatin1String(row.close));
        EXPECT_TRUE(everyInteractiveWidgetIsNamed(&run.view));
    }
}

// A run that failed offers the way on where its notice stands: Try again starts a new run at once.
TEST(GettingToKnowYouView, AFailedRunOffersTryAgain)
{
    ScreenRun run;
    run.showRun(GatherCue::failedWithoutFacts);
    auto *retry = run.content()->findChild<QAbstractButton *>(QStringLiteral("gatherRetryButton"));
    ASSERT_TRUE(retry);
    EXPECT_TRUE(retry->isEnabled());
    // Counts the POSTs alone, because fetches use the same route. In the sum, && binds tighter
    // than ?:, so each request adds one only if both method and path match.
    const auto starts = [&] {
        std::size_t count = 0;
        for (const auto &request : run.f.backend.requests())
            count += request.method == "POST" && request.path == "/v1/user/memory/gather" ? 1 : 0;
        return count;
    };
    // Taken before the click, so the test depends only on what the button adds.
    const std::size_t before = starts();
    devbackend::scriptGatherStart(run.f.backend, GatherCue::done);
    retry->click();
    EXPECT_TRUE(processEventsUntil([&] { return starts() == before + 1; }));

    // The opposite case on a second screen: a finished run has nothing to try again.
    ScreenRun review;
    review.showRun(GatherCue::done);
    EXPECT_FALSE(review.content()->findChild<QWidget *>(QStringLiteral("gatherRetryButton")));
}

// A run skipped because nothing is connected asks for a connection and offers the way to make one;
// a run the user turned off asks for nothing of the kind.
TEST(GettingToKnowYouView, ARunWithNothingConnectedOffersToConnectAnAccount)
{
    const struct
    {
        const char *name;
        GatherCue cue;
        bool offered;
    } rows[] = {
        {"nothing connected", GatherCue::skippedNothingConnected, true},
        {"opted out", GatherCue::skippedOptedOut, false},
        {"failed", GatherCue::failedWithoutFacts, false},
        {"review", GatherCue::done, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ScreenRun run;
        run.showRun(row.cue);
        auto *offer = run.content()->findChild<QAbstractButton *>(QStringLiteral("gatherConnectButton"));
        // An ASSERT, because the lines below use the button. It checks both directions: offered
        // where expected, absent elsewhere.
        ASSERT_EQ(offer != nullptr, row.offered);
        if (!offer)
            continue;
        EXPECT_TRUE(offer->isVisibleTo(&run.view));
        EXPECT_TRUE(offer->isEnabled());
        EXPECT_EQ(offer->text(), GettingToKnowYouCopy::connectAccount);
        // Connected before the click, or the signal would be missed. The view only asks; with no
        // coordinator here nothing opens, so the signal is the whole result, and it must come
        // exactly once.
        QSignalSpy asked(&run.view, &GettingToKnowYouView::connectRequested);
        offer->click();
        EXPECT_EQ(asked.size(), 1);
    }
}

// A run takes a minute and more: the screen shows it is working all along, the time moving each second
// even when the backend has nothing new, and stops when the run is over.
TEST(GettingToKnowYouView, AWorkingRunShowsThatItIsWorking)
{
    ScreenRun run;
    // Two scripts for two requests: the start is answered as queued, and the first poll after it
    // finds the run reading.
    devbackend::scriptGatherStart(run.f.backend, GatherCue::queued);
    devbackend::scriptGatherRuns(run.f.backend, {GatherCue::readingNothing});
    // These look the widget up on each call, so no pointer is kept across a redraw.
    const auto progress = [&] { return run.view.findChild<QLabel *>(QStringLiteral("gatherProgress")); };
    const auto row = [&] { return run.view.findChild<QWidget *>(QStringLiteral("gatherProgressRow")); };
    const auto tick = [&] { return run.view.findChild<QTimer *>(QStringLiteral("gatherProgressTick")); };
    ASSERT_TRUE(progress() && row() && tick());
    EXPECT_TRUE(row()->findChild<ActivitySpinner *>());

    run.vm.start(GatherTrigger::signup, true);
    // A pending sleep means the start was answered and the poll now waits on the manual clock,
    // which has not moved: hence 0:00 below.
    ASSERT_TRUE(processEventsUntil([&] { return run.vm.run().has_value() && run.f.clock.pendingSleeps() > 0; }));
    EXPECT_TRUE(row()->isVisibleTo(&run.view));
    EXPECT_EQ(progress()->text(), QStringLiteral("Starting · 0:00"));
    ASSERT_TRUE(run.f.nextPoll());
    // The poll interval is 1.5 s, and the line shows whole seconds rounded down, so 0:01.
    EXPECT_EQ(progress()->text(), QStringLiteral("Reading Gmail · 0:01"));
    EXPECT_TRUE(tick()->isActive());

    // Moves the time without a fetch: 1.5 s and 51 s make 52.5 s, shown as 0:52.
    run.f.clock.setNow(run.f.clock.now().addSecs(51));
    // Stands in for a real second passing. QTimer reacts only to an event carrying its own id, and
    // it has a valid id only while it runs, which the check above covers.
    QTimerEvent second(tick()->timerId());
    QCoreApplication::sendEvent(tick(), &second);
    EXPECT_EQ(progress()->text(), QStringLiteral("Reading Gmail · 0:52"));
    // The spoken name has to move with the text, or a screen reader would announce an old time.
    EXPECT_EQ(progress()->accessibleName(), progress()->text());

    // Replaces the script, so the next poll finds the run finished. The row must then go and the
    // timer stop, not tick on unseen.
    devbackend::scriptGatherRuns(run.f.backend, {GatherCue::done});
    ASSERT_TRUE(run.f.nextPoll());
    EXPECT_FALSE(row()->isVisibleTo(&run.view));
    EXPECT_FALSE(tick()->isActive());
}

// The finished run holds the awkward data too: a source that is unavailable, one that could not be
// read, and a fact without an id.
TEST(GettingToKnowYouView, TheReviewShowsSourcesPeopleAndControls)
{
    ScreenRun run;
    run.showRun(GatherCue::done);
    EXPECT_EQ(run.contentTexts("gatherSourceLabel"), (QStringList{"Gmail", "Calendar", "Slack"}))
        << "unavailable hidden";
    const QStringList counts = run.contentTexts("gatherSourceCounts");
    // The third entry belongs to Slack, the third label above: a source that could not be read
    // keeps its row and says so in place of its counts.
    EXPECT_EQ(counts[2], QStringLiteral("Couldn't read this one"));
    // The text helper returns strings only; the font check needs the labels themselves.
    const QList<QLabel *> countLabels
        = run.view.content()->findChildren<QLabel *>(QStringLiteral("gatherSourceCounts"));
    ASSERT_GE(countLabels.size(), 3);
    EXPECT_EQ(countLabels[2]->font().family(), AppFont::geist(12).family()) << "in the error style, not monospace";
    // List equality covers the order of the groups as well as their names.
    EXPECT_EQ(run.contentTexts("gatherGroupTitle"),
              (QStringList{"Your work", "What you're working on", "Your goals", "Your rhythm", "How you write"}));
    EXPECT_EQ(run.contentTexts("gatherPeopleOrg"),
              (QStringList{"Acme (your team)", "Your team", "Globex", "Personal"}));
    EXPECT_EQ(run.contentTexts("gatherVoiceSample"),
              QStringList{QStringLiteral("“Quick one — can we move this to Thursday?”")});
    EXPECT_FALSE(run.rowButton("hint", "gatherFactConfirm")) << "a fact without an id offers no review";
    ASSERT_TRUE(run.rowButton("role", "gatherFactConfirm"));
    // The footer buttons exist in every state and are hidden when not offered, so the test asks
    // isHidden() and not whether they can be found.
    EXPECT_FALSE(run.view.forgetAllButton()->isHidden());
    EXPECT_FALSE(run.view.taskButton()->isHidden());
    EXPECT_EQ(run.view.taskButton()->text(), QStringLiteral("Ask Ondi: Draft my weekly update for the design team"));
}

// The column is as wide as the screen allows up to its limit: laid out at the width its texts were
// measured for, no fact, portrait or line is cut. Nested layouts settle over several turns of the
// loop (a busy machine shows the half-done ones), so the check waits for the layout to settle.
TEST(GettingToKnowYouView, TheReviewShowsEveryTextWhole)
{
    ScreenRun run;
    run.showRun(GatherCue::done);
    // The width the screen already has, then a narrower one that makes the texts wrap again.
    for (const int width : {900, 560}) {
        run.view.resize(width, 700);
        // The result of the wait is not used: if 2 s pass without a clean layout, the next line
        // fails and lists the texts still cut.
        processEventsUntil([&] { return cutTexts(*run.content()).isEmpty(); }, 2000);
        EXPECT_EQ(cutTexts(*run.content()), QStringList()) << width;
    }
}

// Rows are looked up by fact key after each step instead of being kept, since a change can replace
// the row's widgets.
TEST(GettingToKnowYouView, ConfirmEditAndRemoveShowAtOnceAndARefusedEditRollsBack)
{
    ScreenRun run;
    run.showRun(GatherCue::done);
    run.rowButton("role", "gatherFactConfirm")->click();
    // Only deletions are delivered here, so no answer can have come in yet. The badge below
    // therefore comes from the local change, not from the backend.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList badges;
    for (const QLabel *label : run.factRow("role")->findChildren<QLabel *>(QStringLiteral("gatherFactBadge")))
        badges << label->text();
    EXPECT_EQ(badges, QStringList{"Confirmed"});

    run.rowButton("launch", "gatherFactForget")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(run.factRow("launch")) << "a forgotten fact leaves its group";

    // Fix this, type, Save: the text shows trimmed at once; the stand-in refuses it and it comes back.
    devbackend::scriptMemoryAnswers(run.f.backend, "PATCH /v1/user/memory/facts/{id}", {ScriptedAnswer{500, "{}"}});
    run.rowButton("standup", "gatherFactFix")->click();
    // The row is tested before its editor because it may be missing for a moment while the screen
    // redraws.
    ASSERT_TRUE(
        processEventsUntil([&] { return run.factRow("standup") && run.factRow("standup")->findChild<QLineEdit *>(); }));
    // Good only until Save, which removes the editor; the code after it searches again.
    QLineEdit *editor = run.factRow("standup")->findChild<QLineEdit *>();
    EXPECT_EQ(editor->text(), QStringLiteral("Holds a stand-up every morning at 9"));
    editor->setText(QStringLiteral("  Holds a stand-up at 9:30 "));
    run.rowButton("standup", "gatherFactSave")->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return run.factRow("standup") && !run.factRow("standup")->findChild<QLineEdit *>(); }));
    // The editor closes on the local change, and the refusal arrives later, so the two are waited
    // for separately.
    ASSERT_TRUE(processEventsUntil([&] { return run.vm.reviewError().has_value(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(run.contentTexts("gatherReviewError"), QStringList{QStringLiteral("Couldn't save that — try again.")});
    // Right under the row whose change was refused, not at the foot of a long page.
    const auto gapUnderRow = [&] {
        // The gap in pixels between the row's lower edge and the error line. Both are mapped to
        // the view because they may have different parents. A row at 300 that is 40 high with the
        // error at 348 gives 8. The −1000 for a missing widget can never pass as a gap.
        const QWidget *error = run.view.findChild<QWidget *>(QStringLiteral("gatherReviewErrorLine"));
        const QWidget *row = run.factRow("standup");
        if (!error || !row)
            return -1000;
        return error->mapTo(&run.view, QPoint()).y() - (row->mapTo(&run.view, QPoint()).y() + row->height());
    };
    // Measured repeatedly, as the layout may take several turns to place the new line. A printed
    // −1000 means that one of the two was not there.
    EXPECT_TRUE(processEventsUntil([&] { return gapUnderRow() >= 0 && gapUnderRow() <= 16; })) << gapUnderRow();
    QStringList texts;
    for (const QLabel *label : run.factRow("standup")->findChildren<QLabel *>(QStringLiteral("gatherFactText")))
        texts << label->text();
    // The old text, not the typed one: the refused change is undone in the row as well as
    // reported.
    EXPECT_EQ(texts, QStringList{QStringLiteral("Holds a stand-up every morning at 9")});

    // Forget all stays while a fact with an id is left that it does not remove (a known one).
    run.view.forgetAllButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(run.view.forgetAllButton()->isHidden());
}

// An abandoned edit must leave no trace, neither in the next editor nor at the backend.
TEST(GettingToKnowYouView, CancelledEditsStartAgainFromTheFact)
{
    ScreenRun run;
    run.showRun(GatherCue::done);
    run.rowButton("role", "gatherFactFix")->click();
    ASSERT_TRUE(processEventsUntil([&] { return run.factRow("role")->findChild<QLineEdit *>() != nullptr; }));
    run.factRow("role")->findChild<QLineEdit *>()->setText(QStringLiteral("abandoned"));
    run.rowButton("role", "gatherFactCancel")->click();
    // The Fix button returns once the row has left editing, so the second edit starts from a row
    // drawn afresh.
    ASSERT_TRUE(processEventsUntil([&] { return run.rowButton("role", "gatherFactFix") != nullptr; }));
    run.rowButton("role", "gatherFactFix")->click();
    ASSERT_TRUE(processEventsUntil([&] { return run.factRow("role")->findChild<QLineEdit *>() != nullptr; }));
    EXPECT_EQ(run.factRow("role")->findChild<QLineEdit *>()->text(), QStringLiteral("Runs the design team at Acme"));
    EXPECT_EQ(run.f.backend.requests().size(), 1u) << "only the fetch: nothing was sent";
}

// Follows one launch from opening to closing. The coordinator holds the launch, and the root
// window shows or drops the host to match it.
TEST(GettingToKnowYouOverlay, ALaunchOpensItAndItStartsTheRunOnce)
{
    OverlayRun run;
    ASSERT_TRUE(run.coordinator);
    EXPECT_FALSE(run.root->gettingToKnowYou());
    devbackend::scriptGatherStart(run.gather().backend, GatherCue::done);
    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::signup});
    GettingToKnowYouHost *host = run.root->gettingToKnowYou();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->geometry(), run.root->rect());
    // Ends on failure as well as success, so a failed start is reported by the next check and not
    // by a long wait.
    ASSERT_TRUE(processEventsUntil([&] {
        return host->viewModel().run().has_value() || host->viewModel().failedToLoad();
    })) << run.gather().backend.requests().size();
    ASSERT_TRUE(host->viewModel().run());
    ASSERT_EQ(run.gatherStarts().size(), 1u);
    // Compared as parsed JSON, so key order and spacing do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(run.gatherStarts()[0])).object(),
              QJsonObject({{"trigger", "signup"}, {"enabled", true}}));

    // A second launch while it shows keeps the host and starts nothing.
    NotificationHub::shared().post(ContextGatherKeys::readNowNotification);
    // The new launch did replace the old one, as its trigger shows, and yet the same host stays
    // and the start count remains one.
    EXPECT_EQ(run.coordinator->gettingToKnowYou()->trigger, GatherTrigger::manual);
    EXPECT_EQ(run.root->gettingToKnowYou(), host);
    EXPECT_EQ(run.gatherStarts().size(), 1u);

    // Done closes it.
    host->view()->closeButton()->click();
    EXPECT_FALSE(run.coordinator->gettingToKnowYou());
    EXPECT_FALSE(run.root->gettingToKnowYou());
}

// The overlay has to hold the keyboard while it is open and hand it back exactly where it was.
TEST(GettingToKnowYouOverlay, WhatItCoversIsHiddenAndEscapeGivesTheWindowBack)
{
    OverlayRun run;
    ASSERT_TRUE(run.coordinator);
    QWidget *main = run.root->current();
    ASSERT_TRUE(main);
    // A control of known identity under the overlay, owned by the covered widget, so that the
    // returned focus can be compared with it.
    auto *control = new QPushButton(QStringLiteral("New project"), main);
    control->show();
    // Qt gives a widget keyboard focus only in the active window; without this, setFocus would not
    // take effect yet.
    QApplication::setActiveWindow(run.root.get());
    control->setFocus();
    devbackend::scriptGatherStart(run.gather().backend, GatherCue::done);
    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::manual});
    GettingToKnowYouHost *host = run.root->gettingToKnowYou();
    ASSERT_TRUE(host);
    ASSERT_TRUE(processEventsUntil([&] { return host->viewModel().run().has_value(); }));
    EXPECT_FALSE(main->isVisible()) << "the window under it leaves the screen reader's view";
    ASSERT_TRUE(host->isAncestorOf(QApplication::focusWidget()));
    // Both directions, checked after every press, because focus can leave at either end of the tab
    // order. The message gives the key and the press at which it happened.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_TRUE(host->isAncestorOf(QApplication::focusWidget())) << key << " " << i << " left it";
        }
    }
    // Sent to whichever inner widget has the focus, so Escape must work from there and not only on
    // the host itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(run.coordinator->gettingToKnowYou());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), control);
}

TEST(GettingToKnowYouOverlay, TheTaskGoesToTheAssistantThreadAndCloses)
{
    OverlayRun run;
    ASSERT_TRUE(run.coordinator);
    ChatViewModel &chat = run.coordinator->chat();
    // Starts away from the assistant thread, so the switch made by the task can be seen.
    chat.selectCatchup();
    chat.composer().setText(QStringLiteral("half-typed"));
    // A staged file besides the draft: the task must neither send it nor clear it.
    const ChatAttachment staged{QStringLiteral("shot"), QStringLiteral("image/png"), 9, QStringLiteral("shot.png"),
                                std::nullopt};
    chat.setStagedAttachments({staged});
    devbackend::scriptGatherStart(run.gather().backend, GatherCue::done);
    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::manual});
    GettingToKnowYouHost *host = run.root->gettingToKnowYou();
    ASSERT_TRUE(host);
    // The button stays hidden until the finished run brings a task, so its appearance also tells
    // that the run has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return !host->view()->taskButton()->isHidden(); }));
    host->view()->taskButton()->click();
    // The thread switches within the click itself; the turn goes out later and is waited for
    // below.
    EXPECT_EQ(chat.currentThreadId(), ChatSession::assistantId);
    EXPECT_EQ(chat.activeView(), ChatViewModel::AppView::thread);
    ASSERT_TRUE(run.f.settleUntil([&] { return !run.f.turns->requests.isEmpty(); }));
    EXPECT_EQ(run.f.turns->requests.last().sessionId, ChatSession::assistantId);
    EXPECT_EQ(run.f.turns->requests.last().history.last().body,
              QStringLiteral("Draft my weekly update for the design team"));
    // The staged file must not travel with the task.
    EXPECT_TRUE(run.f.turns->requests.last().attachmentIds.isEmpty());
    // The task goes alone: the draft and the staged file wait in the composer.
    EXPECT_EQ(chat.composer().text(), QStringLiteral("half-typed"));
    EXPECT_EQ(chat.stagedAttachments(), QList<ChatAttachment>{staged});
    EXPECT_FALSE(run.coordinator->gettingToKnowYou());
}

// A launch belongs to the account it was made for; both a change of account and a sign-out have to
// drop it along with its screen.
TEST(GettingToKnowYouOverlay, AnotherAccountNeverSeesALaunchLeftBehind)
{
    OverlayRun run;
    ASSERT_TRUE(run.coordinator);
    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::signup});
    ASSERT_TRUE(run.root->gettingToKnowYou());
    AccountScope::bind(QStringLiteral("user-b"));
    // The change of account is given time to reach the coordinator, whereas the sign-out below is
    // checked straight after the call.
    ASSERT_TRUE(run.f.settleUntil([&] { return !run.coordinator->gettingToKnowYou(); }));
    EXPECT_FALSE(run.root->gettingToKnowYou());

    // Sign-out clears it too.
    run.coordinator->setGettingToKnowYou(GettingToKnowYouLaunch{QUuid::createUuid(), GatherTrigger::signup});
    run.coordinator->handleSignedOut();
    EXPECT_FALSE(run.coordinator->gettingToKnowYou());
    EXPECT_FALSE(run.root->gettingToKnowYou());
}

} // namespace
