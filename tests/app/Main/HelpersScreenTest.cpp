/*
 * Runs the helpers screen inside its host and checks what happens when it appears and disappears,
 * and the guided tour laid over it. The host builds a new view through a factory at each showing
 * and drops it when hidden. The tour starts at a showing for which the defaults hold no seen key,
 * so a test that wants it again removes the key before show(). From there it moves step by step,
 * by a card's button, a click in the spotlight's hole, the keyboard or advanceTour(), and steps
 * act on the view underneath. The start and end are read from recorded analytics; the last tests
 * use the screen that makeHelpersScreen builds.
 */
#include "app/Main/HelpersScreen.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Helpers/HelperAskBar.h"
#include "app/Main/Helpers/LibraryDoor.h"
#include "app/Main/Skills/LibraryView.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/Tour/TourViews.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/app/Main/Helpers/HelpersFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedScreenMotion.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <functional>

using namespace quillstead;
using test::finishMotion;

namespace {

class HelpersScreenHostTest : public test::HelpersFixture
{
protected:
    HelpersScreenHostTest() { host.resize(1000, 900); }
    // The factory given to the host. Counting its calls lets a test tell a view that was built
    // again from one that was kept.
    HelpersView *make(QWidget *parent)
    {
        ++made;
        return new HelpersView({.scheduled = &scheduled, .skills = &skills}, parent);
    }
    void clickHole()
    {
        // The click goes to the overlay and not to the control under it, so the overlay itself has
        // to carry out the step. An ASSERT in here leaves this helper alone; the calling test goes
        // on with a failure noted.
        HelpersTourOverlay *overlay = host.tourOverlay();
        ASSERT_TRUE(overlay->hole().has_value());
        const QPoint centre = overlay->hole()->center().toPoint();
        QTest::mouseClick(overlay, Qt::LeftButton, {}, centre);
    }
    void pressPrimary()
    {
        QWidget *card = host.tourOverlay()->card();
        ASSERT_NE(card, nullptr);
        // The welcome and the later steps use different card types, each with its own primary
        // button. Any other card leaves this null and fails below.
        PlainTextButton *primary = nullptr;
        if (auto *intro = qobject_cast<TourIntroCard *>(card))
            primary = intro->primaryButton();
        else if (auto *callout = qobject_cast<TourCallout *>(card))
            primary = callout->primaryButton();
        ASSERT_NE(primary, nullptr);
        primary->click();
    }

    // Declared first, so recording begins before the host exists and ends after it has gone.
    test::ScopedRecordingAnalytics analytics;
    TourAnchors anchors;
    int made = 0;
    // Must stay the last member: it takes the store and the anchors on construction, and its
    // factory uses `made`. Members are destroyed in reverse order, so the host goes before the
    // things it refers to.
    HelpersScreenHost host{[this](QWidget *parent) { return make(parent); }, defaults.store(), anchors};
};

TEST_F(HelpersScreenHostTest, TheScreenIsMadeAfreshAtEachAppearanceAndRefreshesItsStores)
{
    host.show();
    ASSERT_NE(host.view(), nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return cronActions().count(QStringLiteral("list")) == 1; }));
    // Leaves a draft and a changed tab behind, so that the second view can be seen to start
    // without either.
    host.view()->askBar()->field()->setText(QStringLiteral("half-typed"));
    host.view()->setTab(HelperTab::running);
    host.hide();
    EXPECT_EQ(host.view(), nullptr);
    host.show();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(host.view()->tab(), HelperTab::discover);
    EXPECT_TRUE(host.view()->askBar()->field()->text().isEmpty());
    // The same store is asked a second time, so the refresh belongs to the appearance and not to
    // the store's first use.
    ASSERT_TRUE(test::processEventsUntil([&] { return cronActions().count(QStringLiteral("list")) == 2; }));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(host.view()));
    // The names are checked again on the running tab, which needs jobs to have rows with controls
    // in them.
    ASSERT_TRUE(test::processEventsUntil([&] { return !scheduled.jobs().isEmpty(); }));
    host.view()->setTab(HelperTab::running);
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(host.view()));
}

TEST_F(HelpersScreenHostTest, TheTourRunsThroughTheScreenOnceAndRecordsItsStartAndEnd)
{
    host.show();
    ASSERT_EQ(host.tourStep(), HelpersTour::intro);
    const auto started = analytics.sink->named(QStringLiteral("tour_started"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().properties.value(QStringLiteral("tour_id")).toString(), QStringLiteral("helpers"));
    // The steps are intro, running, back, library and backToHelpers. `done` is the end state and
    // is not counted.
    EXPECT_EQ(started.first().properties.value(QStringLiteral("step_count")).toInt(), 5);
    ASSERT_NE(qobject_cast<TourIntroCard *>(host.tourOverlay()->card()), nullptr);

    pressPrimary();
    ASSERT_EQ(host.tourStep(), HelpersTour::running);
    // One click does two things: it carries out what the lit control stands for and moves the tour
    // on.
    clickHole();
    EXPECT_EQ(host.view()->tab(), HelperTab::running);
    ASSERT_EQ(host.tourStep(), HelpersTour::back);
    clickHole();
    EXPECT_EQ(host.view()->tab(), HelperTab::discover);
    ASSERT_EQ(host.tourStep(), HelpersTour::library);
    // Moving on by call carries out the step as a click would, so leaving the library step opens
    // the library.
    host.advanceTour();
    EXPECT_TRUE(host.view()->isLibraryOpen());
    ASSERT_EQ(host.tourStep(), HelpersTour::backToHelpers);
    // The last step is not gated: a click in its hole does nothing, "Continue" ends it.
    QCoreApplication::processEvents();
    // The hole may be absent here, and clickHole() would count that as a failure, so it is tried
    // only if there is one.
    if (host.tourOverlay()->hole())
        clickHole();
    EXPECT_EQ(host.tourStep(), HelpersTour::backToHelpers);
    pressPrimary();
    EXPECT_EQ(host.tourStep(), HelpersTour::done);
    EXPECT_TRUE(host.view()->isLibraryOpen());
    EXPECT_EQ(defaults.store().boolean(HelpersTourScript::seenKey), true);
    const auto completed = analytics.sink->named(QStringLiteral("tour_completed"));
    ASSERT_EQ(completed.size(), 1);
    // Counted from 0 at the intro, so the fifth step, backToHelpers, is 4.
    EXPECT_EQ(completed.first().properties.value(QStringLiteral("step_index")).toInt(), 4);
    EXPECT_EQ(completed.first().properties.value(QStringLiteral("skipped")).toBool(), false);
    // Once the tour is done, moving on must not record a second end.
    host.advanceTour();
    EXPECT_EQ(analytics.sink->named(QStringLiteral("tour_completed")).size(), 1);

    host.hide();
    host.show();
    EXPECT_EQ(host.tourStep(), HelpersTour::done);
    EXPECT_EQ(analytics.sink->named(QStringLiteral("tour_started")).size(), 1);
}

TEST_F(HelpersScreenHostTest, TheWelcomeShowsOnceEvenWhenTheTourIsLeftHalfWay)
{
    for (const bool started : {false, true}) {
        const char *name = started ? "left after its first step" : "left at the welcome";
        // The first round leaves the key set. Without this the second one would begin with the
        // tour already done.
        defaults.store().remove(HelpersTourScript::seenKey);
        host.show();
        ASSERT_EQ(host.tourStep(), HelpersTour::intro) << name;
        if (started)
            pressPrimary();
        host.hide();
        host.show();
        // Showing the welcome once is enough: the next appearance does not take the tour up again,
        // wherever it was left.
        EXPECT_EQ(host.tourStep(), HelpersTour::done) << name;
        EXPECT_EQ(defaults.store().boolean(HelpersTourScript::seenKey), true) << name;
        host.hide();
    }
    // One start in each of the two rounds; the second showing within a round adds none.
    EXPECT_EQ(analytics.sink->named(QStringLiteral("tour_started")).size(), 2);
}

// The focused widget, which the tour's overlay holds (or the control its spotlight lights).
bool inTour(HelpersScreenHost &host, QWidget *lit)
{
    QWidget *focus = QApplication::focusWidget();
    // Pass null for `lit` when no control outside the overlay is allowed. The focused widget is
    // known to exist at that point, so it cannot be equal to null by accident.
    return focus && (host.tourOverlay()->isAncestorOf(focus) || focus == lit);
}

TEST_F(HelpersScreenHostTest, EveryStepMovesOnFromTheKeyboardAndTabStaysInTheTour)
{
    host.show();
    // Widgets take the keyboard focus in the active window alone, and focusWidget() would be null
    // without it.
    QApplication::setActiveWindow(&host);
    ASSERT_EQ(host.tourStep(), HelpersTour::intro);
    auto *intro = qobject_cast<TourIntroCard *>(host.tourOverlay()->card());
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), intro->primaryButton()) << "the welcome takes the focus";
    // More presses than needed to leave a card with few controls, so going round at the end is
    // covered as well.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(inTour(host, nullptr)) << "tab " << i << " left the welcome";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_TRUE(inTour(host, nullptr));
    // The tabs above have left the focus somewhere in the card, so it is put back before the key
    // is pressed.
    intro->primaryButton()->setFocus();
    QTest::keyClick(intro->primaryButton(), Qt::Key_Space);
    ASSERT_EQ(host.tourStep(), HelpersTour::running);

    // Each gated step: Tab reaches the lit control without leaving the tour, and its key does what a
    // click does.
    const struct
    {
        HelpersTour step;
        // Taken once for all the rows. The pointers stay good because the host is not hidden in
        // between, which would drop the view.
        QAbstractButton *lit;
        Qt::Key key;
        HelpersTour next;
    } gated[] = {
        {HelpersTour::running, host.view()->runningSegment(), Qt::Key_Space, HelpersTour::back},
        {HelpersTour::back, host.view()->discoverSegment(), Qt::Key_Return, HelpersTour::library},
        {HelpersTour::library, host.view()->libraryDoor(), Qt::Key_Space, HelpersTour::backToHelpers},
    };
    for (const auto &row : gated) {
        const int raw = static_cast<int>(row.step);
        ASSERT_EQ(host.tourStep(), row.step) << raw;
        auto *callout = qobject_cast<TourCallout *>(host.tourOverlay()->card());
        ASSERT_NE(callout, nullptr) << raw;
        ASSERT_NE(callout->primaryButton(), nullptr) << raw << ": a gated step has its Next";
        // Each new step puts the focus on its own button, so the search for the lit control always
        // starts from the same place.
        EXPECT_EQ(QApplication::focusWidget(), callout->primaryButton()) << raw;
        EXPECT_NE(callout->findChild<QAbstractButton *>(QStringLiteral("tourSkip")), nullptr) << raw;
        // Stops as soon as the control has the focus and gives up after four presses; the check
        // after the loop then fails instead of hanging.
        for (int i = 0; i < 4 && QApplication::focusWidget() != row.lit; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(inTour(host, row.lit)) << raw << ": tab " << i << " left the tour";
        }
        ASSERT_EQ(QApplication::focusWidget(), row.lit) << raw;
        QTest::keyClick(row.lit, row.key);
        EXPECT_EQ(host.tourStep(), row.next) << raw;
    }
    EXPECT_EQ(host.view()->tab(), HelperTab::discover);
    EXPECT_TRUE(host.view()->isLibraryOpen());
    // Each step moves the focus to its primary button, so the key can go to whatever has the focus
    // now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(host.tourStep(), HelpersTour::done) << "Continue had the focus";
    EXPECT_EQ(defaults.store().boolean(HelpersTourScript::seenKey), true);
}

TEST_F(HelpersScreenHostTest, EscapeAndSkipEndTheTourWhereItStands)
{
    for (const bool escape : {true, false}) {
        const char *name = escape ? "escape" : "skip";
        defaults.store().remove(HelpersTourScript::seenKey);
        host.show();
        QApplication::setActiveWindow(&host);
        // Goes one step in, so that the recorded index is 1 and cannot be mistaken for an unset
        // value.
        pressPrimary();
        ASSERT_EQ(host.tourStep(), HelpersTour::running) << name;
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            host.tourOverlay()->card()->findChild<QAbstractButton *>(QStringLiteral("tourSkip"))->click();
        EXPECT_EQ(host.tourStep(), HelpersTour::done) << name;
        // Ending the tour does not carry out the step it stands on: the running tab was lit but is
        // not opened.
        EXPECT_EQ(host.view()->tab(), HelperTab::discover) << name;
        EXPECT_EQ(defaults.store().boolean(HelpersTourScript::seenKey), true) << name;
        const auto completed = analytics.sink->named(QStringLiteral("tour_completed"));
        ASSERT_FALSE(completed.isEmpty()) << name;
        // The events of both rounds add up in the same record, so the last one belongs to this
        // round.
        EXPECT_EQ(completed.last().properties.value(QStringLiteral("step_index")).toInt(), 1) << name;
        EXPECT_EQ(completed.last().properties.value(QStringLiteral("skipped")).toBool(), true) << name;
        host.hide();
    }
}

// The hole lies over the widget's centre.
bool holeOver(HelpersTourOverlay *overlay, QWidget *widget)
{
    // The widget and the overlay lie in different branches of the window, so the point goes
    // through window coordinates: up from the one, then down into the other.
    const QPoint centre = widget->mapTo(overlay->window(), widget->rect().center());
    // Without a hole the answer is false and not an error.
    return overlay->hole() && overlay->hole()->contains(overlay->mapFrom(overlay->window(), centre));
}

TEST_F(HelpersScreenHostTest, TheTourFadesFollowsTheScreensMotionAndLandsAtOnceWithoutIt)
{
    // Short enough that the library door lies below the fold.
    host.resize(1000, 520);
    for (const bool reduced : {false, true}) {
        const char *name = reduced ? "reduced" : "animated";
        test::ScopedScreenMotion motion(reduced);
        defaults.store().remove(HelpersTourScript::seenKey);
        host.show();
        HelpersTourOverlay *overlay = host.tourOverlay();
        ASSERT_EQ(host.tourStep(), HelpersTour::intro) << name;
        EXPECT_EQ(finishMotion(overlay->presence(), HelpersTourOverlay::startMs, name), !reduced) << name;
        EXPECT_EQ(overlay->graphicsEffect(), nullptr) << name;

        pressPrimary();
        // An empty name matches any object, so this takes the card's own direct motion.
        auto *cardFade = overlay->card()->findChild<MotionValue *>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(finishMotion(cardFade, HelpersTourOverlay::stepMs, name), !reduced) << name;
        clickHole();
        ASSERT_EQ(host.tourStep(), HelpersTour::back) << name;
        // The view's page fade runs here for the tour's own advance time, where a plain click on
        // the tab uses HelpersView::tabMs.
        EXPECT_EQ(finishMotion(host.view()->pageFade(), HelpersTourOverlay::advanceMs, name), !reduced) << name;
        clickHole();
        ASSERT_EQ(host.tourStep(), HelpersTour::library) << name;
        EXPECT_EQ(finishMotion(host.view()->doorScroll(), HelpersView::doorScrollMs, name), !reduced) << name;
        QScrollArea *scroll = host.view()->discoverScroll();
        LibraryDoor *door = host.view()->libraryDoor();
        // The door's lower edge in viewport coordinates equals the viewport's height: with 400
        // visible pixels it lies at 400. The tour scrolls just far enough to bring the whole door
        // into view.
        EXPECT_EQ(door->mapTo(scroll->viewport(), QPoint(0, door->height())).y(), scroll->viewport()->height())
            << name << ": the door sits at the bottom of the visible area";
        // The hole has to be worked out again after the scroll, or it would still lie where the
        // door was.
        EXPECT_TRUE(holeOver(overlay, door)) << name << ": the spotlight follows the scroll";

        clickHole();
        ASSERT_EQ(host.tourStep(), HelpersTour::backToHelpers) << name;
        QWidget *library = host.view()->library();
        ASSERT_NE(library, nullptr);
        auto *slide = library->findChild<MotionValue *>(QStringLiteral("slideFromTrailing"));
        EXPECT_EQ(finishMotion(slide, HelpersTourOverlay::advanceMs, name), !reduced) << name;
        QWidget *back = library->findChild<QWidget *>(QStringLiteral("libraryBack"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(holeOver(overlay, back)) << name << ": the spotlight follows the library in";

        pressPrimary();
        EXPECT_EQ(host.tourStep(), HelpersTour::done) << name;
        EXPECT_EQ(overlay->isVisible(), !reduced) << name << ": the last step stays while the overlay fades";
        // While it fades, the overlay is still on top but lets the mouse through, so the screen
        // underneath can be used at once.
        EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << name;
        EXPECT_EQ(finishMotion(overlay->presence(), HelpersTourOverlay::advanceMs, name), !reduced) << name;
        EXPECT_FALSE(overlay->isVisible()) << name;
        // The card is kept for the fade and let go at its end.
        EXPECT_EQ(overlay->card(), nullptr) << name;
        host.hide();
    }
}

TEST(HelpersTourScriptTest, RawValuesAndSteps)
{
    EXPECT_EQ(HelpersTourScript::fromRaw(0), HelpersTour::intro);
    EXPECT_EQ(HelpersTourScript::fromRaw(5), HelpersTour::done);
    // One past the end and one before the start: a number outside 0 to 5 gives no step instead of
    // the nearest one.
    EXPECT_EQ(HelpersTourScript::fromRaw(6), std::nullopt);
    EXPECT_EQ(HelpersTourScript::fromRaw(-1), std::nullopt);
    EXPECT_EQ(HelpersTourScript::next(HelpersTour::backToHelpers), HelpersTour::done);
    // The end leads to itself, so moving on from there is harmless.
    EXPECT_EQ(HelpersTourScript::next(HelpersTour::done), HelpersTour::done);
    EXPECT_EQ(HelpersTourScript::spot(HelpersTour::library)->corner, 18);
    EXPECT_EQ(HelpersTourScript::spot(HelpersTour::library)->placement, TourCalloutPlacement::above);
    EXPECT_FALSE(HelpersTourScript::spot(HelpersTour::backToHelpers)->gated);
    // The welcome has no spot, as it lights nothing. Code that reads a spot therefore has to check
    // for one before using it, as the lines above can do without for the later steps.
    EXPECT_FALSE(HelpersTourScript::spot(HelpersTour::intro).has_value());
    // The library holds helpers, as the door over it says.
    EXPECT_FALSE(HelpersTourScript::spot(HelpersTour::library)->body.contains(QStringLiteral("automation")));
}

} // namespace

namespace {

// The screen as the main window shows it, filling `window`.
HelpersScreenHost *shownScreen(test::CoordinatorFixture &f, QWidget &window)
{
    window.resize(1000, 900);
    // Null if the function returns some other widget. The window is shown even so, and the caller
    // has to check the result.
    auto *host = qobject_cast<HelpersScreenHost *>(makeHelpersScreen(f.make(), &window));
    // The window has no layout, so its size has to be passed on by hand before it is shown.
    if (host)
        host->resize(window.size());
    window.show();
    return host;
}

TEST(HelpersScreen, TheLibraryDoorOpensTheStarterLibraryAndItsBackButtonOrEscLeavesIt)
{
    const struct
    {
        const char *name;
        std::function<void(LibraryView &)> leave;
    } ways[] = {
        {"its back button", [](LibraryView &library) { library.backButton()->click(); }},
        {"Esc",
         [](LibraryView &library) {
             // Esc is pressed with the focus in a field inside the library, so it has to work from
             // there and not just on the page itself.
             library.searchField()->setFocus();
             QTest::keyClick(library.searchField(), Qt::Key_Escape);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        test::CoordinatorFixture f;
        // Declared after the fixture, so the window and the screen in it are destroyed before the
        // coordinator they use.
        QWidget window;
        HelpersScreenHost *host = shownScreen(f, window);
        ASSERT_TRUE(host);
        QApplication::setActiveWindow(&window);
        host->skipTour(); // the first visit's tour would take Esc for itself
        HelpersView *view = host->view();
        ASSERT_TRUE(view);
        view->libraryDoor()->click();
        ASSERT_TRUE(view->isLibraryOpen());
        // Checks the type as well, since library() gives a plain widget and the two ways out need
        // LibraryView's own members.
        auto *library = qobject_cast<LibraryView *>(view->library());
        ASSERT_TRUE(library) << "the starter library, not a stand-in page";
        ASSERT_TRUE(library->backButton());
        way.leave(*library);
        EXPECT_FALSE(view->isLibraryOpen());
    }
}

} // namespace

namespace {

TEST(HelpersScreen, TheTourEndsOnTheStarterLibrarysOwnWayBack)
{
    // Without motion the library is in its final place at once, so the hole can be compared
    // without waiting for a slide.
    test::ScopedScreenMotion motion(true);
    test::CoordinatorFixture f;
    QWidget window;
    HelpersScreenHost *host = shownScreen(f, window);
    ASSERT_TRUE(host);
    ASSERT_EQ(host->tourStep(), HelpersTour::intro);
    // Four moves: intro to running, to back, to library, to backToHelpers.
    for (int step = 0; step < 4; ++step)
        host->advanceTour();
    ASSERT_EQ(host->tourStep(), HelpersTour::backToHelpers);
    // Lets the layout and the spotlight settle before the hole is compared with the button.
    QCoreApplication::processEvents();
    auto *library = qobject_cast<LibraryView *>(host->view()->library());
    ASSERT_TRUE(library);
    EXPECT_TRUE(holeOver(host->tourOverlay(), library->backButton()));
}

} // namespace
