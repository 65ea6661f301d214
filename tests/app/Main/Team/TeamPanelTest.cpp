/*
 * Runs a team panel view and its binder against a test backend and checks which parts appear for
 * each kind of record and what each button sends. A load reads both the billing status, which
 * carries the permissions, and the team record, and the two together decide the layout. Some tests
 * script these answers one request at a time; others build a real team in the backend through
 * stand.client and let it answer by itself. Approving, denying, removing, switching auto-join and
 * asking to join are followed by a reload when they succeed, whereas an invite is not. Waits
 * therefore watch the working and loading flags, the request count, or both.
 */
#include "app/Main/Team/TeamPanel.h"

#include "app/Main/Team/InvitePanelParts.h"
#include "app/Main/Team/InvitePill.h"
#include "tests/app/Main/Team/InviteFixtures.h"
#include "tests/support/LogCapture.h"

#include <QApplication>
#include <QLineEdit>

namespace quillstead {
namespace {

using test::itemNames;
using test::settles;
using test::shownText;

const std::string adminStatus = R"({"org_permissions":["members:manage"]})";
// Carries is_org_admin but not members:manage, and the rows using it expect the plain member's
// view. The permission list decides, not this flag.
const std::string memberStatus = R"({"org_permissions":["chat:use"],"is_org_admin":true})";

// Both lists are pasted in as raw JSON arrays. The isAdmin value shows its effect only when the
// status call fails: the member rows leave it true and still get the member's view, because a
// readable status takes precedence.
std::string orgTeam(const std::string &members, const std::string &requests = "[]", bool isAdmin = true)
{
    return R"({"org":{"status":"active"},"members":)" + members + R"(,"pending_requests":)" + requests
        + R"(,"is_admin":)" + (isAdmin ? "true" : "false") + "}";
}

const std::string twoMembers
    = R"([{"cognito_sub":"u1","email":"maya@acme.test","role":"ADMIN"},{"cognito_sub":"u2","email":"theo@acme.test","role":"member"}])";

class TeamPanelTest : public ::testing::Test
{
protected:
    // Loads the panel and waits until the record is drawn.
    void load()
    {
        binder.load();
        ASSERT_TRUE(settles([this] { return !view.state().loading; }));
    }
    void typeEmail(const QString &text) { test::typeInto(view.inviteEmailField(), text); }
    // Picks from the widgets shown under this object name at the moment of the call. An index past
    // the end gives nullptr, which lets tests use the same helper to fetch a widget and to check
    // that it is absent.
    template <typename T = QAbstractButton>
    T *shown(const QString &objectName, int index = 0)
    {
        const QList<T *> found = test::shownChildren<T>(view, objectName);
        return index < found.size() ? found[index] : nullptr;
    }

    test::InviteBackend stand;
    TeamPanelView view;
    TeamPanelBinder binder{view, stand.client};
};

TEST_F(TeamPanelTest, TheRecordDecidesWhatIsShown)
{
    const struct
    {
        const char *name;
        int statusCode;
        std::string status;
        std::string team;
        // Compared as a whole, so order, repeats and dividers all count. A pending request adds a
        // heading, a row and one more divider: the manager's list has two dividers without
        // requests and three with one.
        QStringList items;
    } rows[] = {
        {"noOrganisation", 200, adminStatus, "{}", {"inviteBox"}},
        {"domainOrganisationMissing",
         200,
         adminStatus,
         R"({"discoverable":{"domain":"acme.test","org_exists":false,"request_pending":false}})",
         {"inviteBox"}},
        {"domainOrganisationExists",
         200,
         adminStatus,
         R"({"discoverable":{"domain":"acme.test","org_exists":true,"request_pending":false}})",
         {"orgExists", "requestJoinButton"}},
        {"requestPending",
         200,
         adminStatus,
         R"({"discoverable":{"org_exists":true,"request_pending":true}})",
         {"orgExists", "requestPending"}},
        {"managerWithoutRequests",
         200,
         adminStatus,
         orgTeam(twoMembers),
         {"inviteBox", "divider", "autoJoinRow", "divider", "membersHeading", "memberRow", "memberRow"}},
        {"managerWithRequests",
         200,
         adminStatus,
         orgTeam(twoMembers, R"([{"cognito_sub":"r1","email":"sam@acme.test"}])"),
         {"inviteBox", "divider", "requestsHeading", "requestRow", "divider", "autoJoinRow", "divider",
          "membersHeading", "memberRow", "memberRow"}},
        {"memberOfEmptyList", 200, memberStatus, orgTeam("[]"), {"adminNote"}},
        {"memberWithTeammates", 200, memberStatus, orgTeam(twoMembers), {"adminNote", "divider", "memberNote"}},
        // Without a readable membership the record's is_admin decides.
        {"membershipUnreadableAdmin",
         500,
         "{}",
         orgTeam(twoMembers, "[]", true),
         {"inviteBox", "divider", "autoJoinRow", "divider", "membersHeading", "memberRow", "memberRow"}},
        {"membershipUnreadableMember",
         500,
         "{}",
         orgTeam(twoMembers, "[]", false),
         {"adminNote", "divider", "memberNote"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both answers are queued before the load, since each serves a single request and the view
        // is reused from row to row. A row that scripted only one would be judged partly on the
        // backend's own reply.
        stand.script("GET /billing/status", row.statusCode, row.status);
        stand.script("GET /billing/team", 200, row.team);
        load();
        EXPECT_EQ(itemNames(view), row.items);
    }
}

// The domain is optional in a discoverable record, and without it the sentence drops the "at
// acme.test" part instead of leaving a gap. The last load moves the same view from the existing
// team's sentence to the first invite heading.
TEST_F(TeamPanelTest, TextsOfTheTeamlessViews)
{
    const struct
    {
        const char *name;
        std::string team;
        QString sentence;
    } rows[] = {
        {"withDomain", R"({"discoverable":{"domain":"acme.test","org_exists":true,"request_pending":false}})",
         QStringLiteral("Your team at acme.test is already on Ondi.")},
        {"withoutDomain", R"({"discoverable":{"org_exists":true,"request_pending":false}})",
         QStringLiteral("Your team is already on Ondi.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        stand.script("GET /billing/team", 200, row.team);
        load();
        EXPECT_EQ(shownText(view, QStringLiteral("orgExists")), row.sentence);
    }
    stand.script("GET /billing/team", 200, "{}");
    load();
    EXPECT_EQ(shownText(view, QStringLiteral("inviteHeading")), QStringLiteral("Invite your first teammate"));
}

TEST_F(TeamPanelTest, AdminsInAnyCaseHaveNoRemoveButton)
{
    stand.script("GET /billing/status", 200, adminStatus);
    stand.script(
        "GET /billing/team", 200,
        orgTeam(R"([{"cognito_sub":"a","email":"a@x","role":"ADMIN"},{"cognito_sub":"b","email":"b@x","role":"aDmIn"},)"
                R"({"cognito_sub":"c","email":"c@x","role":"Member"}])"));
    load();
    // Roles are compared without regard to case, so "ADMIN" and "aDmIn" both lose the button. The
    // first button found therefore belongs to c@x, and asking for index 1 must find nothing.
    QAbstractButton *remove = shown(QStringLiteral("removeButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(shown(QStringLiteral("removeButton"), 1), nullptr);
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove c@x from the team"));
    EXPECT_EQ(shownText(view, QStringLiteral("memberRole")), QStringLiteral("ADMIN")); // as received
}

TEST_F(TeamPanelTest, AFailedLoadShowsOnlyItsReasonAndARetryThatLoadsAgain)
{
    EXPECT_EQ(itemNames(view), QStringList{QStringLiteral("teamProgress")});
    EXPECT_EQ(shownText(view, QStringLiteral("teamProgressText")), QStringLiteral("Loading your team…"))
        << "a spinner says what it waits for";
    stand.script("GET /billing/team", 503, R"({"error":"down"})");
    load();
    EXPECT_EQ(itemNames(view), QStringList{QStringLiteral("teamLoadFailed")});
    EXPECT_EQ(shownText(view, QStringLiteral("teamErrorText")), TeamPanelCopy::loadFailed);
    QAbstractButton *retry = shown(QStringLiteral("teamRetry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());

    stand.script("GET /billing/status", 200, adminStatus);
    stand.script("GET /billing/team", 200, orgTeam(twoMembers));
    const int loads = stand.requestsTo("GET", "/billing/team");
    QTest::mouseClick(retry, Qt::LeftButton);
    // Loading is still false from the failed load when Retry is clicked. Waiting for the extra
    // request as well keeps the wait from ending before the reload has begun.
    ASSERT_TRUE(
        settles([&] { return stand.requestsTo("GET", "/billing/team") == loads + 1 && !view.state().loading; }));
    EXPECT_EQ(test::shownChildren<QWidget>(view, QStringLiteral("memberRow")).size(), 2);
    EXPECT_EQ(shown(QStringLiteral("teamRetry")), nullptr);
}

TEST_F(TeamPanelTest, AFailedReloadKeepsTheRecordWithoutAnErrorLine)
{
    stand.script("GET /billing/status", 200, adminStatus);
    stand.script("GET /billing/team", 200, orgTeam(twoMembers));
    load();
    const QStringList shownBefore = itemNames(view);
    ASSERT_EQ(shownBefore.count(QStringLiteral("memberRow")), 2);
    // The status is scripted as admin again, so the failed team read is the only thing that
    // differs from the first load and the two item lists can be compared directly.
    stand.script("GET /billing/status", 200, adminStatus);
    stand.script("GET /billing/team", 500, "{}");
    load();
    // Once a record is held, a failed reload stores its error in the state but draws neither the
    // error line nor the load-failed view. The panel keeps showing the last good team.
    EXPECT_TRUE(view.state().team);
    EXPECT_EQ(view.state().error, TeamPanelCopy::loadFailed);
    EXPECT_FALSE(shownText(view, QStringLiteral("teamError")));
    EXPECT_EQ(itemNames(view), shownBefore);
}

TEST_F(TeamPanelTest, InviteSendsTheFieldAsTypedAndShowsTheLink)
{
    stand.script("GET /billing/team", 200, "{}");
    load();
    // This pointer is used until the end of the test, so the view has to keep the same button
    // object through typing, sending and the answer.
    InvitePill *invite = view.inviteButton();
    typeEmail(QStringLiteral("name"));
    EXPECT_FALSE(invite->isEnabled());
    // A lone @ is enough to enable the button. The panel doesn't judge the address any further;
    // the spaces and capitals typed next must reach the backend as they are.
    typeEmail(QStringLiteral("@"));
    EXPECT_TRUE(invite->isEnabled());
    typeEmail(QStringLiteral(" Dana@Acme.test "));
    view.inviteEmailField()->setFocus();

    QTest::mouseClick(invite, Qt::LeftButton);
    EXPECT_EQ(invite->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(invite->isEnabled());
    ASSERT_TRUE(settles([this] { return !view.state().working; }));

    EXPECT_EQ(stand.lastBodyOf("/billing/team/invite"), R"({"email":" Dana@Acme.test "})");
    const std::optional<QString> result = shownText(view, QStringLiteral("inviteResult"));
    ASSERT_TRUE(result);
    // Only the start of the link is compared, which leaves the part after /join/ open.
    EXPECT_TRUE(result->startsWith(QStringLiteral("Invite sent. Share: ") + stand.backend.baseUrl()
                                   + QStringLiteral("/join/")));
    EXPECT_TRUE(view.inviteEmailField()->text().isEmpty());
    EXPECT_FALSE(invite->isEnabled());
    EXPECT_EQ(invite->text(), QStringLiteral("Invite"));
    EXPECT_EQ(stand.requestsTo("GET", "/billing/team"), 1); // no reload
    const auto events = stand.analytics.sink->events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name, QStringLiteral("invite_sent"));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("invite_kind")), QStringLiteral("team"));
}

TEST_F(TeamPanelTest, AFailedInviteKeepsTheFieldAndLogs)
{
    test::LogCapture log("com.quillstead.team-invite");
    stand.script("GET /billing/team", 200, "{}");
    load();
    stand.script("POST /billing/team/invite", 400, R"({"error":"bad address"})");
    typeEmail(QStringLiteral("x@y"));
    QTest::mouseClick(view.inviteButton(), Qt::LeftButton);
    ASSERT_TRUE(settles([this] { return !view.state().working; }));

    // An invite that fails reports in the result line, the same place as a successful one, while
    // the failed changes to an existing team use teamError. The address stays in the field so the
    // user can try again, and no invite_sent event is recorded.
    EXPECT_EQ(shownText(view, QStringLiteral("inviteResult")), TeamPanelCopy::inviteFailed);
    EXPECT_EQ(view.inviteEmailField()->text(), QStringLiteral("x@y"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0].type, QtCriticalMsg);
    EXPECT_TRUE(log.lines()[0].message.startsWith(QStringLiteral("team invite failed: ")));
    EXPECT_TRUE(stand.analytics.sink->events().isEmpty());
}

TEST_F(TeamPanelTest, ApproveAndDenyReloadTheTeam)
{
    // The team and the request are made through the client, so the backend holds real state and
    // the later reloads reflect what the buttons did. None of these calls reads the team, which
    // matters for the request count further down.
    ASSERT_NO_THROW(QCoro::waitFor(stand.client.createTeam()));
    ASSERT_EQ(QCoro::waitFor(stand.client.requestJoinTeam()), QStringLiteral("requested"));
    load();
    ASSERT_EQ(itemNames(view).count(QStringLiteral("requestRow")), 1);
    EXPECT_EQ(shown(QStringLiteral("denyButton"))->toolTip(), QStringLiteral("Deny joiner@example.com"));

    QTest::mouseClick(shown(QStringLiteral("approveButton")), Qt::LeftButton);
    EXPECT_TRUE(view.state().working);
    // Working is already true right after the click, so waiting on the flags can't end too early
    // here. Both are needed, because the approval is followed by a reload.
    ASSERT_TRUE(settles([this] { return !view.state().working && !view.state().loading; }));
    EXPECT_EQ(stand.lastBodyOf("/billing/team/requests/approve"), R"({"sub":"joiner"})");
    EXPECT_EQ(itemNames(view).count(QStringLiteral("requestRow")), 0);
    EXPECT_EQ(itemNames(view).count(QStringLiteral("memberRow")), 2);

    ASSERT_EQ(QCoro::waitFor(stand.client.requestJoinTeam()), QStringLiteral("requested"));
    load();
    QTest::mouseClick(shown(QStringLiteral("denyButton")), Qt::LeftButton);
    // Four reads in all: the first load, the reload after approving, the second load and the
    // reload after denying. The count is what proves that the last reload has started, as loading
    // alone would be false until then.
    ASSERT_TRUE(settles([this] { return stand.requestsTo("GET", "/billing/team") == 4 && !view.state().loading; }));
    EXPECT_FALSE(view.state().working);
    EXPECT_EQ(itemNames(view).count(QStringLiteral("requestRow")), 0);
    // Still two, the team's creator and the joiner approved earlier: denying the later request
    // takes away the request and leaves the membership alone.
    EXPECT_EQ(itemNames(view).count(QStringLiteral("memberRow")), 2);
}

TEST_F(TeamPanelTest, TheSwitchAsksAndShowsTheReloadedPosition)
{
    ASSERT_NO_THROW(QCoro::waitFor(stand.client.createTeam()));
    load();
    // A newly created team starts with auto-join off. The switch is looked up again after the
    // click and after the reload, so the test doesn't depend on one widget surviving a redraw.
    auto *toggle = shown(QStringLiteral("autoJoinSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The held record has not changed yet: the switch shows it, disabled while the call runs.
    auto *working = shown(QStringLiteral("autoJoinSwitch"));
    EXPECT_FALSE(working->isChecked());
    EXPECT_FALSE(working->isEnabled());
    // The new position comes from the reloaded record and not from the click, so the reload has to
    // finish before the switch can read as on.
    ASSERT_TRUE(settles([this] { return !view.state().working && !view.state().loading; }));
    EXPECT_EQ(stand.lastBodyOf("/billing/team/auto-join"), R"({"enabled":true})");
    EXPECT_TRUE(shown(QStringLiteral("autoJoinSwitch"))->isChecked());
}

TEST_F(TeamPanelTest, FailedChangesShowTheirTextBesideTheTeam)
{
    const struct
    {
        const char *name;
        std::string route;
        QString button;
        QString text;
        const char *logStart;
    } rows[] = {
        {"remove", "POST /billing/team/remove", QStringLiteral("removeButton"),
         TeamPanelCopy::removeFailed(QStringLiteral("theo@acme.test")), "team remove failed: "},
        {"approve", "POST /billing/team/requests/approve", QStringLiteral("approveButton"),
         TeamPanelCopy::approveFailed(QStringLiteral("sam@acme.test")), "approve failed: "},
        {"deny", "POST /billing/team/requests/deny", QStringLiteral("denyButton"),
         TeamPanelCopy::denyFailed(QStringLiteral("sam@acme.test")), "deny failed: "},
        {"autoJoin", "POST /billing/team/auto-join", QStringLiteral("autoJoinSwitch"), TeamPanelCopy::autoJoinFailed,
         "auto-join toggle failed: "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture log("com.quillstead.team-invite");
        stand.script("GET /billing/status", 200, adminStatus);
        stand.script("GET /billing/team", 200,
                     orgTeam(twoMembers, R"([{"cognito_sub":"r1","email":"sam@acme.test"}])"));
        load();
        const int loads = stand.requestsTo("GET", "/billing/team");
        stand.script(row.route, 500, R"({"error":"no"})");
        QTest::mouseClick(shown(row.button), Qt::LeftButton);
        // This relies on the load above having cleared the previous row's error. If it were still
        // set, the wait would end at once and the old row's text would be compared.
        ASSERT_TRUE(settles([&] { return view.state().error.has_value(); }));
        EXPECT_EQ(shownText(view, QStringLiteral("teamError")), row.text);
        EXPECT_FALSE(view.state().working);
        EXPECT_EQ(stand.requestsTo("GET", "/billing/team"), loads); // no reload after a failure
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].message.startsWith(QString::fromLatin1(row.logStart)));
    }
}

TEST_F(TeamPanelTest, RemoveLeavesTheWorkingFlagAlone)
{
    ASSERT_NO_THROW(QCoro::waitFor(stand.client.createTeam()));
    ASSERT_EQ(QCoro::waitFor(stand.client.requestJoinTeam()), QStringLiteral("requested"));
    ASSERT_NO_THROW(QCoro::waitFor(stand.client.approveJoinRequest(QStringLiteral("joiner"))));
    load();
    TeamPanelState busy = view.state();
    // Raised by hand, as if another change were running. It must still be true at the end, which
    // shows that neither the removal nor its reload lowers a flag that it didn't raise.
    busy.working = true;
    view.setState(busy);
    QAbstractButton *remove = shown(QStringLiteral("removeButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    // Working stays true throughout, so it can't signal the end. The second team read, after the
    // one from load(), marks the reload.
    ASSERT_TRUE(settles([this] { return stand.requestsTo("GET", "/billing/team") == 2 && !view.state().loading; }));
    // Removing names the member under cognito_sub, while approving a request sends the same kind
    // of id under sub.
    EXPECT_EQ(stand.lastBodyOf("/billing/team/remove"), R"({"cognito_sub":"joiner"})");
    EXPECT_EQ(itemNames(view).count(QStringLiteral("memberRow")), 1);
    EXPECT_TRUE(view.state().working);
}

TEST_F(TeamPanelTest, JoinRequestOutcomeByStatus)
{
    const struct
    {
        const char *name;
        std::string answer;
        // What the reload after the request reports. It decides whether the pending note is drawn
        // and so whether the outcome line is left out.
        bool pendingAfter;
        // Status words are matched exactly: "joined" has a line, while "Joined" is an unknown word
        // and shows none.
        std::optional<QString> line;
    } rows[] = {
        {"joined", R"({"status":"joined"})", false, TeamPanelCopy::joined},
        {"requested", R"({"status":"requested"})", false, TeamPanelCopy::requested},
        {"otherWord", R"({"status":"Joined"})", false, std::nullopt},
        // The pending note already says the request is with an admin: the outcome is not said again.
        {"requestedAndPending", R"({"status":"requested"})", true, std::nullopt},
    };
    const std::string discoverable
        = R"({"discoverable":{"domain":"acme.test","org_exists":true,"request_pending":false}})";
    const std::string pending = R"({"discoverable":{"domain":"acme.test","org_exists":true,"request_pending":true}})";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        stand.script("GET /billing/team", 200, discoverable);
        load();
        const int loads = stand.requestsTo("GET", "/billing/team");
        stand.script("POST /billing/team/request-join", 200, row.answer);
        // Queued only after the first load has used the discoverable answer, so this one goes to
        // the reload that follows the join request.
        stand.script("GET /billing/team", 200, row.pendingAfter ? pending : discoverable);
        QTest::mouseClick(shown(QStringLiteral("requestJoinButton")), Qt::LeftButton);
        EXPECT_EQ(view.state().working, true);
        // Only working is awaited, yet the lines below expect the reload to be counted and drawn.
        // The flag must therefore stay up until the reload is finished.
        ASSERT_TRUE(settles([this] { return !view.state().working; }));
        EXPECT_EQ(stand.requestsTo("GET", "/billing/team"), loads + 1);
        EXPECT_EQ(shownText(view, QStringLiteral("joinResult")), row.line);
        EXPECT_EQ(test::shownChildren<QLabel>(view, QStringLiteral("requestPending")).size(), row.pendingAfter ? 1 : 0);
    }
    // The last row ended with a pending request, which hides the join button. Loading the plain
    // discoverable record brings it back for the failing case.
    stand.script("GET /billing/team", 200, discoverable);
    load();
    stand.script("POST /billing/team/request-join", 500, "{}");
    QTest::mouseClick(shown(QStringLiteral("requestJoinButton")), Qt::LeftButton);
    ASSERT_TRUE(settles([this] { return !view.state().working; }));
    EXPECT_EQ(shownText(view, QStringLiteral("joinResult")), TeamPanelCopy::requestFailed);
}

TEST_F(TeamPanelTest, WorkingDisablesThePillsButNotDenyOrRemove)
{
    stand.script("GET /billing/status", 200, adminStatus);
    stand.script("GET /billing/team", 200, orgTeam(twoMembers, R"([{"cognito_sub":"r1","email":"sam@acme.test"}])"));
    load();
    TeamPanelState busy = view.state();
    busy.working = true;
    // With an address that would normally enable the invite button, its disabled state can only
    // come from working.
    busy.inviteEmail = QStringLiteral("a@b");
    view.setState(busy);
    EXPECT_FALSE(view.inviteButton()->isEnabled());
    EXPECT_EQ(view.inviteButton()->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(shown(QStringLiteral("approveButton"))->isEnabled());
    EXPECT_FALSE(shown(QStringLiteral("autoJoinSwitch"))->isEnabled());
    EXPECT_TRUE(shown(QStringLiteral("denyButton"))->isEnabled());
    EXPECT_TRUE(shown(QStringLiteral("removeButton"))->isEnabled());
}

TEST_F(TeamPanelTest, ALongRequestAddressIsShortenedInTheMiddleAndKeepsThePillsInside)
{
    stand.script("GET /billing/status", 200, adminStatus);
    const QString longAddress
        = QStringLiteral("a.person.with.a.really.long.address.that.never.ends@a-long-company-name.test");
    stand.script("GET /billing/team", 200,
                 orgTeam(twoMembers, R"([{"cognito_sub":"r1","email":")" + longAddress.toStdString() + R"("}])"));
    load();
    view.resize(416, view.sizeHint().height());
    // Showing the view and processing events lets the layout settle at the width of 416, so the
    // widths and positions measured below are real ones.
    view.show();
    QApplication::processEvents();
    auto *email = shown<QLabel>(QStringLiteral("requestEmail"));
    QAbstractButton *deny = shown(QStringLiteral("denyButton"));
    ASSERT_TRUE(email && deny);
    // The label's text stays the full address, and only its drawing is shortened. The width check
    // below shows this: the label is narrower than the whole address would need.
    EXPECT_EQ(email->text(), longAddress);
    // Maps the right edge of the deny button into the view's coordinates. It is the last pill in
    // question, so a long address that pushed the row wider would carry this edge past the view's
    // width.
    EXPECT_LE(deny->mapTo(&view, QPoint(deny->width(), 0)).x(), view.width());
    EXPECT_LT(email->width(), email->fontMetrics().horizontalAdvance(longAddress));
}

} // namespace
} // namespace quillstead
