/*
 * Drives the sidebar and its parts (navigation rows, project list, weekly memory line and footer)
 * on top of a fixture coordinator, and checks which screen, text, badge or menu results. Tests
 * change the phase, chat, clock or counts, and the widgets follow through signals. SidebarRun
 * builds the whole column, and its show() has to be called before nav(); DigestRun builds the
 * memory line alone with its own clock and account. The footer's wording rules and the real counts
 * behind the badges are also tested without a sidebar.
 */
#include "app/Main/Design/GlyphButton.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Sidebar/AppNavSection.h"
#include "app/Main/Sidebar/MemoryDigestRow.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Sidebar/ProjectsPanel.h"
#include "app/Main/Sidebar/SidebarFooter.h"
#include "app/Main/Sidebar/SidebarView.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/Scheduled/ScheduledStore.h"
#include "app/Settings/SettingsSheet.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Chat/Transport/ChatSessionsClient.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Http/BackendReachability.h"
#include "core/Services/Memory/LearnedMemoryDigest.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/CutTexts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/gallery/fixtures/ScheduleCardFixtures.h"
#include "ui/DesignTokens.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quillstead;
using namespace quillstead::test;
using View = ChatViewModel::AppView;
using Row = AppNavSection::Row;

namespace {

// Counts a test sets; every change announced.
class SetCounts final : public NavCounts
{
public:
    // Setting a field tells nobody. Set the whole group first and then call announce(), so the
    // rows read one consistent state. The trailing underscore keeps the field apart from the
    // override of the same name.
    int drafts = 0, pressing = 0, overdue = 0, pressingReminders_ = 0, helpers = 0, refreshes = 0;
    bool attention = false;
    int pendingDrafts() const override { return drafts; }
    int pressingTasks() const override { return pressing; }
    int overdueTasks() const override { return overdue; }
    int pressingReminders() const override { return pressingReminders_; }
    bool remindersNeedAttention() const override { return attention; }
    int activeHelpers() const override { return helpers; }
    void refreshReminders() override { ++refreshes; }
    void announce() { Q_EMIT changed(); }
};

TEST(SidebarFooterRules, StatusWordsInvitesSetupAndAccountPage)
{
    using Backend = BackendReachability::State;
    // An unreachable backend replaces the words of the idle and launching phases, while recording
    // and dictating keep theirs. A backend that has not been asked yet counts as fine: idle with
    // unknown reads "Ready".
    const struct
    {
        CoordinatorPhase phase;
        Backend backend;
        const char *text;
    } words[] = {
        {CoordinatorPhase::launching(), Backend::unknown, "Connecting…"},
        {CoordinatorPhase::onboarding(), Backend::unknown, "Setting up…"},
        {CoordinatorPhase::idle(), Backend::unknown, "Ready"},
        {CoordinatorPhase::idle(), Backend::reachable, "Ready"},
        {CoordinatorPhase::recording(), Backend::unknown, "Recording…"},
        {CoordinatorPhase::sending(), Backend::unknown, "Sending…"},
        {CoordinatorPhase::dictating(), Backend::unknown, "Dictating…"},
        {CoordinatorPhase::approving(QStringLiteral("m-1")), Backend::unknown, "Confirm send…"},
        // Never "Ready" nor "Connecting…" while the backend does not answer; what the person is doing
        // right now still shows.
        {CoordinatorPhase::idle(), Backend::unreachable, "Can't reach Ondi"},
        {CoordinatorPhase::launching(), Backend::unreachable, "Can't reach Ondi"},
        {CoordinatorPhase::recording(), Backend::unreachable, "Recording…"},
        {CoordinatorPhase::dictating(), Backend::unreachable, "Dictating…"},
    };
    for (const auto &row : words)
        EXPECT_EQ(SidebarFooterRules::statusText(row.phase, row.backend), QString::fromUtf8(row.text)) << row.text;

    // The live dot only once started: "Connecting…" beside the green of "Ready" said it was live.
    using Dot = SidebarFooterRules::Dot;
    EXPECT_EQ(SidebarFooterRules::dot(CoordinatorPhase::launching(), Backend::unknown), Dot::connecting);
    // An answer from the backend is not enough to turn the dot live; the launching phase has to
    // end as well.
    EXPECT_EQ(SidebarFooterRules::dot(CoordinatorPhase::launching(), Backend::reachable), Dot::connecting);
    EXPECT_EQ(SidebarFooterRules::dot(CoordinatorPhase::idle(), Backend::unknown), Dot::live);
    EXPECT_EQ(SidebarFooterRules::dot(CoordinatorPhase::dictating(), Backend::reachable), Dot::live);
    EXPECT_EQ(SidebarFooterRules::dot(CoordinatorPhase::launching(), Backend::unreachable), Dot::unreachable);
    // The dot and the words part ways here: while recording with the backend gone, the text still
    // says "Recording…" but the dot already shows the lost connection.
    EXPECT_EQ(SidebarFooterRules::dot(CoordinatorPhase::recording(), Backend::unreachable), Dot::unreachable);

    // The comparison ignores case but takes the whole word, so "teams" does not pass as a team
    // plan, and neither does a missing plan.
    EXPECT_TRUE(SidebarFooterRules::invitesTeam(QStringLiteral("TeAm")));
    EXPECT_FALSE(SidebarFooterRules::invitesTeam(QStringLiteral("teams")));
    EXPECT_FALSE(SidebarFooterRules::invitesTeam(std::nullopt));

    // The first argument gates the entry. With it true, the entry is offered as long as at least
    // one of the other two is false, and goes away when both are true.
    EXPECT_FALSE(SidebarFooterRules::offersFinishSetup(false, false, false)) << "the rail still shows";
    EXPECT_TRUE(SidebarFooterRules::offersFinishSetup(true, false, true));
    EXPECT_TRUE(SidebarFooterRules::offersFinishSetup(true, true, false));
    EXPECT_FALSE(SidebarFooterRules::offersFinishSetup(true, true, true));

    // The path is appended to the base as it stands, so a base ending in a slash gives two slashes
    // in a row.
    EXPECT_EQ(SidebarFooterRules::manageAccountURL(QStringLiteral("https://app.example/")),
              QUrl(QStringLiteral("https://app.example//settings/account")))
        << "the base is not normalised";
    EXPECT_EQ(SidebarFooterRules::manageAccountURL(QString()), std::nullopt);
}

struct SidebarRun
{
    // Assertions that stop a test cannot be used in a constructor, so each test checks the
    // coordinator itself before going on. The members below are already set up when this body
    // runs, so the digest cleared here is the one put in place by the override.
    SidebarRun()
    {
        coordinator = f.startIdle();
        LearnedMemoryDigest::shared().clearSummary();
    }
    ChatViewModel &chat() { return coordinator->chat(); }
    // Builds a new sidebar on each call and drops the earlier one, so references taken from nav(),
    // projects() or footer() before a second call are no longer usable. Without an argument the
    // rows read this run's own counts.
    SidebarView &show(NavCounts *navCounts = nullptr)
    {
        SidebarView::Dependencies deps;
        deps.counts = navCounts ? navCounts : &counts;
        deps.clock = &f.env.clock.clock;
        sidebar = std::make_unique<SidebarView>(*coordinator, deps);
        sidebar->resize(SidebarView::columnWidth, 800);
        sidebar->show();
        return *sidebar;
    }
    // Valid after show(); until then there is no sidebar to ask.
    AppNavSection &nav() { return *sidebar->nav(); }

    // Declared first so that it is destroyed last: the digest uses its clock, and the sidebar is
    // built on its coordinator.
    CoordinatorFixture f;
    // On this run's clock: the process-wide digest would keep the clock of a run already gone, and
    // refreshes whenever the application becomes active (a shown window, a click).
    LearnedMemoryDigest digest{[]() -> QCoro::Task<LearnedMemorySummary> { co_return LearnedMemorySummary{}; },
                               f.env.clock.clock};
    // Comes after the digest it points to, so the override is lifted before that digest is
    // destroyed.
    SharedInstance<LearnedMemoryDigest>::ScopedOverride digestOverride{&digest};
    // Borrowed from the fixture and not deleted here.
    AppCoordinator *coordinator = nullptr;
    SetCounts counts;
    // Last member, so the widgets go before the counts, digest and coordinator they listen to.
    std::unique_ptr<SidebarView> sidebar;
};

// Every way a person presses a sidebar row: with the mouse, the keyboard, or a screen reader's action.
struct PressWay
{
    const char *name;
    std::function<void(QWidget *)> press;
};

void runFirstAccessibleAction(QWidget *row)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
    // A failed assertion returns from this helper and not from the calling test, which then fails
    // at its own checks of the screen.
    ASSERT_TRUE(face && face->actionInterface());
    const QStringList actions = face->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    face->actionInterface()->doAction(actions.first());
}

const std::vector<PressWay> &pressWays()
{
    // Built once, on the first call. Enter and Return are listed separately because Qt reports the
    // keypad key and the main key as different codes.
    static const std::vector<PressWay> ways = {
        {"the mouse", [](QWidget *row) { QTest::mouseClick(row, Qt::LeftButton); }},
        {"Space", [](QWidget *row) { QTest::keyClick(row, Qt::Key_Space); }},
        {"Enter", [](QWidget *row) { QTest::keyClick(row, Qt::Key_Enter); }},
        {"Return", [](QWidget *row) { QTest::keyClick(row, Qt::Key_Return); }},
        {"the accessibility action", runFirstAccessibleAction},
    };
    return ways;
}

// A row that switches the screen reads as a tab, selected while its screen shows; never as a tick box.
void expectReadAsTab(QWidget *row, bool selected)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::PageTab);
    // The widget itself keeps its selection in isChecked(), but passing that on would make a
    // screen reader announce a tick box. The accessible state therefore has to carry it as
    // selected, with both check flags off.
    EXPECT_FALSE(face->state().checkable);
    EXPECT_FALSE(face->state().checked);
    EXPECT_TRUE(face->state().selectable);
    EXPECT_TRUE(face->state().focusable);
    EXPECT_EQ(face->state().selected, selected);
    EXPECT_EQ(face->text(QAccessible::Name), row->accessibleName());
}

TEST(SidebarView, AFixedColumnWithEveryControlNamed)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarView &sidebar = run.show();
    for (int width : {800, 2000}) {
        QWidget host;
        host.resize(width, 700);
        // Setting a parent hides a widget, hence the show() that follows. The two host widths show
        // that the column neither shrinks nor stretches with its parent.
        sidebar.setParent(&host);
        sidebar.show();
        EXPECT_EQ(sidebar.width(), SidebarView::columnWidth);
        // The sidebar belongs to the run's unique_ptr. Left as a child of the host, it would be
        // deleted with the host at the end of this pass and then a second time by the run.
        sidebar.setParent(nullptr);
    }
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&sidebar));
    sidebar.helpButton()->click();
    EXPECT_TRUE(run.coordinator->showHelpSheet());
}

TEST(AppNavSection, RowsFollowThePaneAndShowTheirCounts)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    run.show();
    AppNavSection &nav = run.nav();
    // Collects the checked rows in a fixed order, so comparing with a list of one proves both that
    // the row is selected and that the other four are not.
    const auto checked = [&] {
        QList<Row> rows;
        for (Row row : {Row::assistant, Row::catchup, Row::tasks, Row::reminders, Row::helpers}) {
            if (nav.row(row)->isChecked())
                rows << row;
        }
        return rows;
    };
    EXPECT_EQ(checked(), QList<Row>{Row::assistant});
    EXPECT_FALSE(nav.row(Row::assistant)->keycap().isEmpty()) << "the assistant key's cap while selected";

    run.counts.drafts = 12;
    run.counts.pressing = 3;
    run.counts.overdue = 0;
    run.counts.pressingReminders_ = 2;
    run.counts.attention = true;
    run.counts.helpers = 0;
    // One announcement after six changes: the rows read the counts again when the signal comes,
    // not when a field is set.
    run.counts.announce();
    struct Expect
    {
        Row row;
        int count;
        NavCountStyle style;
    };
    // The style does not follow from the number. Tasks show 3 quietly because none is overdue,
    // while reminders show 2 with attention because the flag asks for it. Helpers and the
    // assistant have nothing to count and so no badge.
    for (const Expect &e :
         {Expect{Row::assistant, 0, NavCountStyle::quiet}, Expect{Row::catchup, 12, NavCountStyle::attention},
          Expect{Row::tasks, 3, NavCountStyle::quiet}, Expect{Row::reminders, 2, NavCountStyle::attention},
          Expect{Row::helpers, 0, NavCountStyle::quiet}}) {
        EXPECT_EQ(nav.row(e.row)->count(), e.count) << int(e.row);
        EXPECT_EQ(nav.row(e.row)->countStyle(), e.style) << int(e.row);
        EXPECT_EQ(nav.row(e.row)->badgeRect().isEmpty(), e.count == 0) << "a count of 0 shows no badge";
    }
    run.counts.overdue = 1;
    run.counts.announce();
    EXPECT_EQ(nav.row(Row::tasks)->countStyle(), NavCountStyle::attention) << "one overdue task turns it";

    // Clicks switch the pane; the reminders row also asks for a refresh, every time.
    nav.row(Row::reminders)->click();
    // The second click lands on a row that is already selected. It has to ask for another refresh,
    // and it must not untick the row as a plain checkable button would.
    nav.row(Row::reminders)->click();
    EXPECT_EQ(run.chat().activeView(), View::reminders);
    EXPECT_EQ(run.counts.refreshes, 2);
    EXPECT_EQ(checked(), QList<Row>{Row::reminders});
    EXPECT_TRUE(nav.row(Row::assistant)->keycap().isEmpty() || !nav.row(Row::assistant)->isChecked());
    nav.row(Row::tasks)->click();
    EXPECT_EQ(run.chat().activeView(), View::tasks);
    nav.row(Row::helpers)->click();
    EXPECT_EQ(run.chat().activeView(), View::helpers);
    nav.row(Row::catchup)->click();
    EXPECT_EQ(run.chat().activeView(), View::catchup);
    nav.row(Row::assistant)->click();
    EXPECT_EQ(run.chat().activeView(), View::thread);
    // The assistant row restores more than the view: it also goes back to the assistant's own
    // thread, whichever thread was open before.
    EXPECT_EQ(run.chat().currentThreadId(), ChatSession::assistantId);

    // A project thread leaves every row unselected.
    const std::optional<ChatSession> project = run.chat().createProject(QStringLiteral("Q3 launch"));
    ASSERT_TRUE(project);
    run.chat().selectThread(project->id);
    // A project shares the thread view with the assistant, so the assistant row has to look at the
    // thread id as well as the view to know that it is not selected.
    EXPECT_TRUE(checked().isEmpty());
}

// A screen reader runs a row's first action; a keyboard user presses Space or Enter: each switches the
// screen as a click does, and the row reads as the selected tab it is, never as a tick box.
TEST(AppNavSection, NoKeycapForAnAssistantKeyThatNeverReachesOndi)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    run.show();
    NavRow &ondi = *run.nav().row(Row::assistant);
    // The keycap has to be there at the start, or the empty ones checked below would prove
    // nothing.
    ASSERT_FALSE(ondi.keycap().isEmpty());
    using Availability = GlobalKeysState::Availability;
    const GlobalKeysState serving{GlobalKeysState::Source::portal, Availability::available, QStringLiteral("KDE"), {}};
    GlobalKeysState altGr = serving;
    // The label comes from the coordinator, so the entry matches the current assistant key
    // whichever key that is. The hotkeys still count as available here; it is this entry alone
    // that takes the cap away.
    altGr.unreachable = {{run.coordinator->assistantKeyLabel(), HoldKeyReach::Why::rightAltIsAltGr}};
    const std::pair<const char *, Availability> refusals[]
        = {{"the desktop refused the hotkeys", Availability::declined},
           {"it offers none", Availability::none},
           {"it took them without a key", Availability::unassigned}};
    run.coordinator->permissions().setGlobalKeys(altGr);
    EXPECT_TRUE(ondi.keycap().isEmpty()) << "the key is AltGr";
    for (const auto &[name, availability] : refusals) {
        // Going back to the serving state before each refusal tests both directions: the cap
        // returns when the key works again, and each refusal removes it from a row that had it.
        run.coordinator->permissions().setGlobalKeys(serving);
        EXPECT_FALSE(ondi.keycap().isEmpty()) << "back once the key reaches Ondi";
        run.coordinator->permissions().setGlobalKeys(
            {GlobalKeysState::Source::portal, availability, QStringLiteral("KDE"), {}});
        EXPECT_TRUE(ondi.keycap().isEmpty()) << name;
    }
}

TEST(AppNavSection, EveryWayOfPressingARowSwitchesItsScreen)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    run.show();
    AppNavSection &nav = run.nav();
    for (const PressWay &way : pressWays()) {
        SCOPED_TRACE(way.name);
        // Each way starts from the assistant's thread. Without this, the second way would find the
        // tasks screen already open and pass without doing anything.
        run.chat().selectThread(ChatSession::assistantId);
        way.press(nav.row(Row::tasks));
        // Lets whatever the press has queued run before the view is read, since not every way of
        // pressing has to act within the call.
        QCoreApplication::processEvents();
        EXPECT_EQ(run.chat().activeView(), View::tasks);
        way.press(nav.row(Row::tasks)); // pressed again it stays on its screen
        QCoreApplication::processEvents();
        EXPECT_EQ(run.chat().activeView(), View::tasks);
        EXPECT_TRUE(nav.row(Row::tasks)->isChecked());
    }

    // The last press left the tasks screen open, so this covers one selected row and one that is
    // not.
    for (Row row : {Row::assistant, Row::tasks}) {
        SCOPED_TRACE(int(row));
        expectReadAsTab(nav.row(row), row == Row::tasks);
    }
}

TEST(AppNavSection, TheCountLineIsLoggedOnlyWhenItsCategoryIsOn)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    run.show();
    // Capturing starts after show(), so lines logged while the sidebar was being built are not
    // among the messages.
    LogCapture logs("com.quillstead.app-nav");
    run.counts.drafts = 4;
    run.counts.announce();
    run.nav().row(Row::assistant)->click();
    const QStringList lines = logs.messages();
    ASSERT_GE(lines.size(), 2);
    // The whole line is compared, so adding, renaming or reordering a field has to be matched
    // here. Drafts are the one count set; values that SetCounts does not override, such as
    // openTasks, come from the base class and read 0.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "AppNavSection body: activeView=thread pendingDrafts=4 activeAutomations=0 todayReminders=0 openTasks=0 "
        "overdueTasks=0 todayTasks=0 pressingTasks=0")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Assistant nav row tapped")));
}

// While the app is still connecting, an empty list is not yet known to be empty: it does not invite a
// first project until the app is up.
TEST(ProjectsPanel, AnEmptyListSaysItIsLoadingWhileTheAppConnects)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    // The phase is set before show(), so the very first state of the panel is the connecting one.
    run.coordinator->setPhase(CoordinatorPhase::launching());
    ProjectsPanel &panel = *run.show().projects();
    EXPECT_FALSE(panel.emptyState()->isHidden());
    EXPECT_EQ(panel.emptyState()->text(), ProjectsPanel::connectingText);

    // The phase change alone has to swap the text; the panel is not built again.
    run.coordinator->setPhase(CoordinatorPhase::idle());
    EXPECT_EQ(panel.emptyState()->text(), ProjectsPanel::emptyText);
}

TEST(ProjectsPanel, ListsProjectsWithPreviewsAndTakesClicks)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarView &sidebar = run.show();
    ProjectsPanel &panel = *sidebar.projects();
    const QWidget *list = panel.findChild<QWidget *>(QStringLiteral("projectsList"));
    ASSERT_TRUE(list);
    // Fails only if the list fills its own background with a colour other than the column's.
    // Either not filling at all or filling with the same colour is fine.
    EXPECT_FALSE(list->autoFillBackground() && list->palette().color(QPalette::Window) != AppColor::sideBg())
        << "the list lays no light ground over the dark column";
    EXPECT_FALSE(panel.emptyState()->isHidden());
    EXPECT_EQ(panel.emptyState()->text(), ProjectsPanel::emptyText);
    EXPECT_TRUE(panel.rows().isEmpty());

    panel.newProjectButton()->click();
    // The button raises a flag on the chat and creates nothing by itself, so the list stays empty
    // until createProject() is called.
    EXPECT_TRUE(run.chat().showNewProjectSheet());
    EXPECT_TRUE(panel.rows().isEmpty()) << "the flag only";

    ASSERT_TRUE(run.chat().createProject(QStringLiteral("House hunt")));
    ASSERT_TRUE(run.chat().createProject(QStringLiteral("Q3 launch")));
    // The rows are there as soon as createProject() returns, with no events pumped. The count is
    // asserted so that first() and last() below have rows to return.
    ASSERT_EQ(panel.rows().size(), 2);
    EXPECT_TRUE(panel.emptyState()->isHidden());
    for (ProjectRow *row : panel.rows())
        EXPECT_EQ(row->preview(), QStringLiteral("No messages yet"));

    ProjectRow *first = panel.rows().first();
    first->click();
    EXPECT_EQ(run.chat().currentThreadId(), first->threadId());
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(panel.rows().last()->isChecked());
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&panel));
}

TEST(ProjectsPanel, EveryWayOfPressingARowOpensItsThread)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarView &sidebar = run.show();
    ProjectsPanel &panel = *sidebar.projects();
    ASSERT_TRUE(run.chat().createProject(QStringLiteral("House hunt")));
    ASSERT_TRUE(run.chat().createProject(QStringLiteral("Q3 launch")));
    ASSERT_EQ(panel.rows().size(), 2);
    for (const PressWay &way : pressWays()) {
        SCOPED_TRACE(way.name);
        run.chat().selectThread(ChatSession::assistantId);
        // Fetched again on each pass and not kept across them, because the panel makes new rows
        // when its projects change.
        ProjectRow *row = panel.rows().first();
        way.press(row);
        QCoreApplication::processEvents();
        EXPECT_EQ(run.chat().currentThreadId(), row->threadId());
        way.press(row);
        QCoreApplication::processEvents();
        EXPECT_EQ(run.chat().currentThreadId(), row->threadId()) << "pressed again it stays open";
        // Checked after the second press, so a row that toggled itself off would show up here as
        // no longer selected. The other project must not be selected along with it.
        expectReadAsTab(row, true);
        expectReadAsTab(panel.rows().last(), false);
    }
}

TEST(ProjectsPanel, AnAmpersandInAProjectTitleMakesNoShortcut)
{
    // The row draws its title itself; a lone "&" would still make Alt+A open "Q&A prep".
    ChatSession thread;
    thread.id = QStringLiteral("p1");
    thread.title = QStringLiteral("Q&A prep");
    ProjectRow row(thread);
    // Setting the text of a Qt button turns a single "&" into an Alt shortcut. The title has to
    // stay as written, without a doubled "&", so the shortcut has to be cleared separately
    // whenever the text is set.
    EXPECT_EQ(row.text(), thread.title);
    EXPECT_TRUE(row.shortcut().isEmpty()) << qPrintable(row.shortcut().toString());
}

TEST(ProjectsPanel, AMessageRewritesOnlyTheRowItLandsIn)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarView &sidebar = run.show();
    ProjectsPanel &panel = *sidebar.projects();
    const std::optional<ChatSession> a = run.chat().createProject(QStringLiteral("A"));
    const std::optional<ChatSession> b = run.chat().createProject(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    // Taken after both projects exist, so that updates caused by creating them are not counted
    // against the message below.
    const int navUpdates = sidebar.nav()->updates();
    QList<ChatMessage> messages = run.chat().messages();
    ChatMessage reply;
    reply.id = QStringLiteral("r1");
    reply.sessionId = a->id;
    reply.role = MessageRole::assistant;
    // The line break is there on purpose: a preview is one line, so "Draft" and "ready" have to
    // come out joined by a space.
    reply.body = QStringLiteral("Draft\nready");
    reply.createdAt = run.f.env.clock.clock.now();
    messages << reply;
    run.chat().setMessages(messages);
    // Returns how many rows it had to change. Zero means the signal from setMessages() had already
    // brought the previews up to date.
    EXPECT_EQ(panel.refreshPreviews(), 0) << "already up to date after the signal";
    // Looks rows up by thread id because the order of the list is not what is tested. An unknown
    // id gives an empty text, which matches none of the expected previews.
    const auto previewOf = [&](const QString &id) {
        for (ProjectRow *row : panel.rows()) {
            if (row->threadId() == id)
                return row->preview();
        }
        return QString();
    };
    EXPECT_EQ(previewOf(a->id), QStringLiteral("Draft ready"));
    EXPECT_EQ(previewOf(b->id), QStringLiteral("No messages yet"));
    EXPECT_EQ(sidebar.nav()->updates(), navUpdates) << "the counts did not move, so the rows were not touched";

    // The reply streams on in place: the same list, one body longer.
    messages.last().body += QStringLiteral(" to send");
    // Neither the number of messages nor their ids differ from the call before, so a shortcut that
    // compared just those would leave the old preview standing.
    run.chat().setMessages(messages);
    EXPECT_EQ(previewOf(a->id), QStringLiteral("Draft ready to send"));
    EXPECT_EQ(previewOf(b->id), QStringLiteral("No messages yet"));
    // A message moved into the other project in place (same length, same ids elsewhere).
    messages.last().sessionId = b->id;
    run.chat().setMessages(messages);
    // Both rows change here. The project that receives the message shows it, and the one that lost
    // its only message has to fall back to the empty wording.
    EXPECT_EQ(previewOf(b->id), QStringLiteral("Draft ready to send"));
    EXPECT_EQ(previewOf(a->id), QStringLiteral("No messages yet"));
}

TEST(ProjectsPanel, ProjectsLeftAsTheyWereKeepTheirRowsAndReadTheTimeAgain)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    ProjectsPanel &panel = *run.show().projects();
    ASSERT_TRUE(run.chat().createProject(QStringLiteral("A")));
    ASSERT_TRUE(run.chat().createProject(QStringLiteral("B")));
    // The pointers are kept in order to compare identity: equal lists mean that the same widgets
    // are still in use, not merely rows that look alike.
    const QList<ProjectRow *> rows = panel.rows();
    ASSERT_EQ(rows.size(), 2);
    const QString stamp = rows.first()->timeStamp();

    // Another thread moves and time passes: the same rows, with their times read again.
    run.f.env.clock.clock.advance(std::chrono::hours(50));
    QList<ChatSession> threads = run.chat().threads();
    for (ChatSession &thread : threads) {
        // Only the assistant's thread is touched, so the projects in the new list equal the old
        // ones and give no reason to make new rows.
        if (thread.id == ChatSession::assistantId)
            thread.updatedAt = run.f.env.clock.clock.now();
    }
    run.chat().setThreads(threads);
    EXPECT_EQ(panel.rows(), rows);
    // The stamp is worded relative to the clock. 50 hours later it has to differ although the
    // project itself did not change, so keeping a row must not mean skipping its time.
    EXPECT_NE(rows.first()->timeStamp(), stamp);

    // A project renamed: the rows are made again.
    for (ChatSession &thread : threads) {
        if (thread.id == rows.first()->threadId())
            thread.title = QStringLiteral("A renamed");
    }
    run.chat().setThreads(threads);
    ASSERT_EQ(panel.rows().size(), 2);
    // The old pointers are compared but not followed, as the rows behind them may have been
    // deleted when the list was made again.
    EXPECT_NE(panel.rows(), rows);
}

// Takes the summary by value: the coroutine keeps its own copy, so a later change to the caller's
// summary does not reach an answer already under way.
QCoro::Task<LearnedMemorySummary> answer(LearnedMemorySummary summary)
{
    co_return summary;
}

struct DigestRun
{
    // The digest's source captures this and reads the summary afresh at each refresh, so a test
    // changes that field and then refreshes. It also means that a run has to stay where it was
    // built.
    DigestRun()
        : digest([this] { return answer(summary); }, clock)
    {
        coordinator = f.startIdle();
        MemoryDigestRow::Dependencies deps;
        deps.defaults = &f.defaults();
        deps.clock = &clock;
        // Records the event's name and its new_count, which is enough to check how often the row
        // reports and with what number.
        deps.capture = [this](const QString &event, const AnalyticsProperties &properties) {
            events.append({event, properties.value(QStringLiteral("new_count")).toLongLong()});
        };
        // Read through a function, so changing the account field takes effect the next time the
        // row renders.
        deps.accountId = [this] { return account; };
        // A fixed zone puts the start of the week at the same moment on every machine.
        deps.zone = QTimeZone::utc();
        row = std::make_unique<MemoryDigestRow>(*coordinator, digest, deps);
    }
    // Returns once the refresh has finished, so the row can be checked right after the call.
    void fetch(qint64 newSinceSeen, qint64 names = 0)
    {
        summary.newSinceSeen = newSinceSeen;
        summary.namesSpelled = names;
        waitForTask(digest.refresh(true));
    }
    bool shown() const { return !row->isHidden(); }

    CoordinatorFixture f;
    AppCoordinator *coordinator = nullptr;
    // 8 March 2026 is the last day of ISO week 10. Twelve hours after noon it is Monday 00:00 in
    // week 11, which the weekly test uses to cross the boundary. The clock is declared before the
    // digest that is built with it.
    ManualClock clock{QDateTime(QDate(2026, 3, 8), QTime(12, 0), Qt::UTC)}; // a Sunday
    LearnedMemorySummary summary;
    LearnedMemoryDigest digest;
    std::optional<QString> account = QStringLiteral("acc1");
    QList<std::pair<QString, qint64>> events;
    std::unique_ptr<MemoryDigestRow> row;
};

TEST(MemoryDigestRow, ShowsWeeklyPerAccountAndReportsOnce)
{
    DigestRun run;
    ASSERT_TRUE(run.coordinator);
    EXPECT_FALSE(run.shown()) << "no summary yet";
    run.fetch(0);
    EXPECT_FALSE(run.shown()) << "nothing new";
    EXPECT_TRUE(run.events.isEmpty());
    run.fetch(1);
    ASSERT_TRUE(run.shown());
    EXPECT_EQ(run.row->line()->text(), QStringLiteral("Ondi learned 1 new thing about how you work this week"));
    const QLabel &line = *run.row->line();
    EXPECT_EQ(line.palette().color(line.foregroundRole()), AppColor::sideFg()) << "light on the dark column";
    run.fetch(3, 2);
    // The second fetch raises the number from 1 to 3 but falls in the same week, so no further
    // event is sent and the recorded one keeps its 1.
    EXPECT_EQ(run.events, (QList<std::pair<QString, qint64>>{{"memory_digest_shown", 1}})) << "once a week";
    // The marker holds the ISO week under a key ending in the account's id, so a stored week equal
    // to the current one means that it has been reported already.
    EXPECT_EQ(run.f.defaults().string(QStringLiteral("quillstead.memoryDigest.shownWeek.acc1")),
              QStringLiteral("2026-W10"));

    run.row->dismiss();
    EXPECT_FALSE(run.shown());
    EXPECT_EQ(run.f.defaults().string(QStringLiteral("quillstead.memoryDigest.dismissedWeek.acc1")),
              QStringLiteral("2026-W10"));

    // Another account keeps its own markers.
    run.account = QStringLiteral("acc2");
    run.row->render();
    // The dismissal was stored for acc1, so acc2 sees the row in the same week, and showing it
    // sends a second event.
    EXPECT_TRUE(run.shown());
    EXPECT_EQ(run.events.size(), 2);

    // Back to the first account: hidden until Monday, then shown and reported for the new week.
    run.account = QStringLiteral("acc1");
    run.row->render();
    EXPECT_FALSE(run.shown());
    // From Sunday noon to Monday midnight: the stored week, 2026-W10, no longer matches, which
    // lifts both the dismissal and the once-a-week limit at the same time.
    run.clock.advance(std::chrono::hours(12));
    run.row->render();
    EXPECT_TRUE(run.shown());
    EXPECT_EQ(run.events.size(), 3);
    // The new event carries the number from the latest fetch, although nothing has been fetched
    // since the week changed.
    EXPECT_EQ(run.events.last().second, 3);

    // Without an account the base keys are used.
    run.account.reset();
    run.row->dismiss();
    // The key has no account suffix here, unlike the ones checked above.
    EXPECT_TRUE(run.f.defaults().contains(QStringLiteral("quillstead.memoryDigest.dismissedWeek")));
}

TEST(MemoryDigestRow, AWrappedLineIsNeverCutShortInASqueezedColumn)
{
    DigestRun run;
    ASSERT_TRUE(run.coordinator);
    QWidget column;
    column.setFixedSize(SidebarView::columnWidth, 300);
    auto *layout = new QVBoxLayout(&column);
    // This widget asks for all the spare height and will not go below 120, so the row beneath it
    // gets as little as the layout allows.
    auto *above = new QWidget(&column);
    above->setMinimumHeight(120);
    above->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(above, 1);
    // Adding the row to the layout makes the column its parent, and a parent deletes its children,
    // so the unique_ptr has to let go first. The column is declared after the run and therefore
    // destroyed before it, which removes the row while its digest and coordinator still exist.
    MemoryDigestRow *row = run.row.release(); // parent: column
    layout->addWidget(row);
    column.show();
    // Large numbers make the line long enough to need wrapping in a column of this width.
    run.summary.newSinceSeen = 123456;
    run.summary.namesSpelled = 9876;
    waitForTask(run.digest.refresh(true));
    ASSERT_FALSE(row->isHidden());
    ASSERT_TRUE(processEventsUntil([&] { return row->line()->width() > 0; }));
    QCoreApplication::processEvents();
    const QLabel &line = *row->line();
    // heightForWidth() gives the height the wrapped text needs at the width it was given; anything
    // less would cut off the last line.
    EXPECT_GE(line.height(), line.heightForWidth(line.width())) << "every wrapped line has its room";
}

// A long digest line wraps in the column: the row never asks to be wider than the sidebar.
TEST(MemoryDigestRow, AsksNoMoreWidthThanTheColumn)
{
    DigestRun run;
    ASSERT_TRUE(run.coordinator);
    run.fetch(123456, 9876);
    ASSERT_TRUE(run.shown());
    EXPECT_LE(run.row->sizeHint().width(), SidebarView::columnWidth);
    // The minimum matters as much as the preferred width: a layout respects it, so a wider minimum
    // would push the fixed column apart.
    EXPECT_LE(run.row->minimumSizeHint().width(), SidebarView::columnWidth);
    // A widget whose height does not depend on its width answers -1 here, and a layout would then
    // not give the wrapped line its extra height.
    EXPECT_GT(run.row->heightForWidth(SidebarView::columnWidth), 0);
}

TEST(MemoryDigestRow, OpeningAsksForTheMemoryTabFromTheDigest)
{
    DigestRun run;
    ASSERT_TRUE(run.coordinator);
    run.fetch(2);
    // Three outcomes are kept apart: -1 means the signal never came, 0 that it came with another
    // request, 1 that the right request was already in place.
    int raisedWith = -1;
    QObject::connect(run.coordinator, &AppCoordinator::showSettingsSheetChanged, [&] {
        raisedWith = run.coordinator->settingsSheetRequest()
            == SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest};
    });
    run.row->open();
    EXPECT_EQ(raisedWith, 1) << "the request is written before the flag rises";
    EXPECT_TRUE(run.shown()) << "opening neither hides the row nor reports";
    // The one event comes from the row being shown by fetch(), before it was opened.
    EXPECT_EQ(run.events.size(), 1);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(run.row.get()));
}

// The column is fixed: a name longer than its row is shortened with an ellipsis, short of the menu button.
TEST(SidebarFooter, ALongNameIsShortenedBeforeTheMenuButton)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarFooter &footer = *run.show().footer();
    const auto *menu = footer.findChild<QWidget *>(QStringLiteral("sidebarMenuButton"));
    ASSERT_TRUE(menu);
    for (const QString &name : {QStringLiteral("Ada"), QStringLiteral("Maximiliana-Josefina Wolkenstein-Trostburg")}) {
        footer.nameLabel()->setText(name);
        QCoreApplication::processEvents();
        // Both rectangles are mapped into the footer's coordinates, since the label and the button
        // need not share a parent.
        const QRect shown(footer.nameLabel()->mapTo(&footer, QPoint()), footer.nameLabel()->size());
        const QRect button(menu->mapTo(&footer, QPoint()), menu->size());
        EXPECT_LT(shown.right(), button.left()) << name.toStdString();
        EXPECT_EQ(cutTexts(footer), QStringList()) << name.toStdString();
    }
}

TEST(SidebarFooter, TheMenuFollowsSetupAndInviteKindAndActs)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarView &sidebar = run.show();
    SidebarFooter &footer = *sidebar.footer();
    EXPECT_EQ(footer.statusLabel()->text(), QStringLiteral("Ready"));
    EXPECT_FALSE(footer.nameLabel()->text().isEmpty());
    const auto titles = [&] {
        // A fresh menu is built on each call, so the titles reflect the state at that moment. It
        // has no parent, which leaves the unique_ptr to delete it.
        std::unique_ptr<QMenu> menu(footer.buildMenu(nullptr));
        QStringList list;
        for (QAction *action : menu->actions()) {
            // iconText() is the text as the menu shows it, shortcut marks taken out.
            list << (action->isSeparator() ? QStringLiteral("—") : action->iconText());
            // An unescaped "&", as in "Help & feedback", would become a shortcut and vanish from
            // the text, so the action's raw text must not yield one.
            EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << qPrintable(action->text());
        }
        return list;
    };
    EXPECT_EQ(titles(),
              (QStringList{"Settings", "Integrations", "Invite friend", "Manage account", "Help & feedback",
                           "Replay tour", "Diagnostics", "—", "Log out"}));
    SetupTasksModel::shared().setRailDismissed(true);
    // Dismissing the rail puts the setup entry and a separator in front, which moves the later
    // entries down by two.
    EXPECT_EQ(titles().mid(0, 3), (QStringList{"Finish setup", "—", "Settings"}));

    std::unique_ptr<QMenu> menu(footer.buildMenu(nullptr));
    menu->actions()[0]->trigger();
    // Finishing setup brings the rail back by clearing the flag. That removes the entry again, so
    // the indexes used from here on are those of the first list.
    EXPECT_FALSE(SetupTasksModel::shared().railDismissed());

    // Another tab is requested beforehand, so opening on General proves that the menu entry writes
    // its own request and does not reuse the last one.
    run.coordinator->setSettingsSheetRequest(SettingsSheetRequest{SettingsTab::vault, MemoryViewSource::digest});
    menu.reset(footer.buildMenu(nullptr));
    menu->actions()[0]->trigger(); // Settings
    ASSERT_TRUE(footer.settingsPresenter()->sheet());
    EXPECT_EQ(footer.settingsPresenter()->sheet()->tab(), SettingsTab::general) << "reset to General before opening";
    EXPECT_EQ(footer.settingsPresenter()->sheet()->memorySource(), MemoryViewSource::settings);
    footer.settingsPresenter()->sheet()->reject();
    // Closing the sheet has to lower the coordinator's flag as well.
    EXPECT_FALSE(run.coordinator->showSettingsSheet());

    // Starts as true, so finding false afterwards shows that the signal arrived and asked for the
    // friend invite.
    bool teamInvite = true;
    QObject::connect(&footer, &SidebarFooter::inviteRequested, [&](bool team) { teamInvite = team; });
    menu.reset(footer.buildMenu(nullptr));
    menu->actions()[2]->trigger();
    EXPECT_FALSE(teamInvite);
    menu->actions()[4]->trigger();
    EXPECT_TRUE(run.coordinator->showHelpSheet());
}

// The footer follows the backend's answers: a request to a closed loopback port (the stand-in stopped)
// turns "Ready" into the offline word at once, and the next answer, whatever its status, turns it back.
TEST(SidebarFooter, SaysWhenTheBackendCannotBeReached)
{
    BackendReachability backend;
    // Put in place before the run is built, so the footer follows this object from the start, and
    // declared earlier so that it outlives the footer.
    SharedInstance<BackendReachability>::ScopedOverride useIt(&backend);
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarFooter &footer = *run.show().footer();
    EXPECT_EQ(footer.statusLabel()->text(), QStringLiteral("Ready"));

    // Returns true if the listing succeeded and false for any client failure. The address is
    // passed as a parameter, which the coroutine stores in its own frame.
    const auto listSessionsAt = [](const QString &base) {
        return waitForTask([](QString at) -> QCoro::Task<bool> {
            try {
                co_await ChatSessionsClient(at).listSessions();
            } catch (const ClientFailure &) {
                co_return false;
            }
            co_return true;
        }(base));
    };
    EXPECT_FALSE(listSessionsAt(QStringLiteral("http://127.0.0.1:1"))); // nothing listens on port 1
    // The label is read straight after the failed request, so the footer has to follow the
    // reachability signal without waiting for a refresh.
    EXPECT_EQ(footer.statusLabel()->text(), QStringLiteral("Can't reach Ondi"));
    QCoreApplication::processEvents(); // the row's layout takes the longer word
    EXPECT_EQ(cutTexts(footer), QStringList());

    LoopbackServer server;
    server.enqueue("GET", "/chat/sessions", ScriptedResponse::json(503, R"({"error":"restarting"})"));
    // This is false as well, just as for the closed port. The result does not tell the two cases
    // apart, but the label does: a 503 is still an answer, so the backend counts as reachable.
    EXPECT_FALSE(listSessionsAt(server.url().toString()));
    EXPECT_EQ(footer.statusLabel()->text(), QStringLiteral("Ready"));
}

// Tab reaches the account button and Space or Enter opens its menu, as a click does; so does a screen
// reader's press of it, answered before the menu's own loop runs.
TEST(SidebarFooter, TheAccountButtonTakesTheKeyboard)
{
    SidebarRun run;
    ASSERT_TRUE(run.coordinator);
    SidebarView &sidebar = run.show();
    QToolButton *button = sidebar.footer()->menuButton();
    ASSERT_TRUE(button && button->menu());
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->state().focusable);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Account, settings, integrations & more"));
    // Tab moves the focus within the active window, so the sidebar has to become active before
    // keys are sent.
    sidebar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    sidebar.nav()->row(Row::assistant)->setFocus(Qt::TabFocusReason);
    // The limit of 40 ends the loop if the button is not in the tab chain; the check after it then
    // reports the failure.
    for (int tab = 0; tab < 40 && !button->hasFocus(); ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(button->hasFocus()) << "Tab never reached it";

    int openings = 0;
    // Showing the menu blocks the key press until it closes again, so the close has to be
    // scheduled from within this signal; after the key press it would be too late.
    QObject::connect(button->menu(), &QMenu::aboutToShow, [&] {
        ++openings;
        // The menu runs its own loop: closed as soon as it shows.
        QTimer::singleShot(0, button->menu(), &QMenu::close);
    });
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const int before = openings;
        QTest::keyClick(button, Qt::Key(key));
        QCoreApplication::processEvents();
        EXPECT_EQ(openings, before + 1) << QKeySequence(key).toString().toStdString();
    }

    QAccessibleActionInterface *actions = face->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(face->state().hasPopup);
    const QStringList names = actions->actionNames();
    ASSERT_FALSE(names.isEmpty());
    // Screen readers run the first action by default, so opening the menu has to be listed before
    // the others.
    EXPECT_EQ(names.first(), QAccessibleActionInterface::showMenuAction());
    const int before = openings;
    actions->doAction(names.first());
    // The action has to return before the menu opens, because the menu's loop would hold up the
    // screen reader that made the call. The opening is queued and happens when events are
    // processed below.
    EXPECT_EQ(openings, before) << "the press waited on the open menu";
    QCoreApplication::processEvents();
    EXPECT_EQ(openings, before + 1) << "the accessibility press left the menu shut";
}

TEST(ChatNavCounts, TasksFromTheChatAndHelpersFromTheScheduledStore)
{
    CoordinatorFixture f;
    ChatViewModel &chat = f.make().chat();
    test::ScopedTokenProvider tokens;
    LoopbackServer peer;
    const auto job = [](const char *id, bool enabled) {
        // Both placeholders are filled by a single call to arg(), and the enabled flag is written
        // as a bare JSON true or false, not as a quoted string.
        return QStringLiteral("{\"job_id\":\"%1\",\"name\":\"n\",\"cron_expr\":\"0 8 * * *\",\"timezone\":\"UTC\","
                              "\"prompt\":\"p\",\"enabled\":%2,\"session_id\":\"s\",\"created_at\":\"c\"}")
            .arg(QLatin1String(id), enabled ? QStringLiteral("true") : QStringLiteral("false"));
    };
    // Two of the three jobs are enabled, which is the number of active helpers expected at the
    // end.
    const QString list = QStringLiteral("{\"jobs\":[%1,%2,%3]}").arg(job("a", true), job("b", false), job("c", true));
    peer.enqueue("POST", "/v1/internal/cron-job", ScriptedResponse::json(200, list.toStdString()));
    CronJobsClient client(peer.url().toString());
    ScheduledStore scheduled(client);
    // Registered before the counts are built, so that they find this store and its signals and not
    // the one shared by the process.
    SharedInstance<ScheduledStore>::ScopedOverride registered(&scheduled);

    ChatNavCounts counts(chat, nullptr);
    int announced = 0;
    QObject::connect(&counts, &NavCounts::changed, [&] { ++announced; });
    EXPECT_EQ(counts.openTasks(), 0);
    EXPECT_EQ(counts.activeHelpers(), 0);

    QList<ChatMessage> messages;
    for (const fixtures::NamedMessage &state : fixtures::personalTaskStates()) {
        ChatMessage message = state.message;
        // The sample tasks are moved into the assistant's thread so that they belong to a
        // conversation of this chat.
        message.sessionId = ChatSession::assistantId;
        messages.append(message);
    }
    chat.setMessages(messages);
    EXPECT_EQ(counts.openTasks(), 3) << "open, overdue and undated; not the done one";
    // Remembered as a baseline: the exact number of signals is left open, so the later checks
    // compare against it.
    const int afterTasks = announced;
    EXPECT_GE(afterTasks, 1);
    // A body changing (a streamed reply) recounts nothing and announces nothing.
    messages[0].body += QStringLiteral(" more");
    chat.setMessages(messages);
    // A streamed reply changes the messages many times a second, so the counts have to notice that
    // no task changed and stay silent.
    EXPECT_EQ(announced, afterTasks);

    test::waitForTask(scheduled.refresh());
    EXPECT_EQ(counts.activeHelpers(), 2);
    // The second source announces through the same signal, so the rows need to listen to just one.
    EXPECT_GT(announced, afterTasks);
}

} // namespace
