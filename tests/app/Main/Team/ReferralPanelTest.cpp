/*
 * Runs a referral panel view and its binder against a test backend and checks what the panel
 * shows, sends, logs and copies. Most tests queue an answer with stand.script, start a load or
 * press a button, then wait through settles until the loading or sending flag in the view's state
 * drops. A scripted answer serves one request, and later requests fall back to the backend's own
 * replies, such as the DEV123 link. Checks placed directly after a click, before a wait, look at
 * the panel while its call is still running.
 */
#include "app/Main/Team/ReferralPanel.h"

#include "app/Main/Team/InvitePill.h"
#include "tests/app/Main/Team/InviteFixtures.h"
#include "tests/support/LogCapture.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>

namespace quillstead {
namespace {

using test::itemNames;
using test::settles;
using test::shownText;

// The referees text is pasted in unquoted, so it has to be a valid JSON array. An empty string
// leaves the key out altogether, while "[]" sends an empty list: record(2, "[]") ends in
// "converted":2,"referees":[]}.
std::string record(int converted, const std::string &referees)
{
    return R"({"code":"C1","link":"https://ondi.test/r/C1","pending":false,"converted":)" + std::to_string(converted)
        + (referees.empty() ? std::string() : R"(,"referees":)" + referees) + "}";
}

// GoogleTest builds a new fixture for each test, so request counts and analytics events start from
// nothing there. Rows of a table inside one test share the same view and backend, and what one row
// leaves behind is still there for the next.
class ReferralPanelTest : public ::testing::Test
{
protected:
    void load()
    {
        binder.load();
        // The wait is only meaningful if loading is already true when binder.load() returns;
        // otherwise it would end at once on the old state. A failed ASSERT here leaves this
        // helper, not the test that called it.
        ASSERT_TRUE(settles([this] { return !view.state().loading; }));
    }
    void typeEmail(const QString &text) { test::typeInto(view.inviteEmailField(), text); }
    void send()
    {
        QTest::mouseClick(view.sendButton(), Qt::LeftButton);
        ASSERT_TRUE(settles([this] { return !view.state().sending; }));
    }
    QList<QLabel *> shownLabels(const QString &objectName) { return test::shownChildren<QLabel>(view, objectName); }

    test::InviteBackend stand;
    ReferralPanelView view;
    // Built from view and stand.client, so it has to be declared after both. Members are destroyed
    // in reverse order, which means the binder goes before the view and the client.
    ReferralPanelBinder binder{view, stand.client};
};

TEST_F(ReferralPanelTest, ShowsProgressThenTheRows)
{
    EXPECT_EQ(itemNames(view), QStringList{QStringLiteral("referralProgress")});
    EXPECT_EQ(shownText(view, QStringLiteral("referralProgressText")), QStringLiteral("Loading your invite link…"))
        << "a spinner says what it waits for";
    load();
    EXPECT_EQ(itemNames(view), (QStringList{QStringLiteral("referralEmailRow"), QStringLiteral("referralLinkRow")}));
    EXPECT_EQ(shownText(view, QStringLiteral("referralLink")), stand.backend.baseUrl() + QStringLiteral("/r/DEV123"));
}

// A failed load shows its one text and the way on: Retry loads again, signed out the way is signing in.
TEST_F(ReferralPanelTest, FailedLoadsShowOneTextAndAWayOn)
{
    const struct
    {
        const char *name;
        // When false, the token provider has no token and nothing is scripted, so the row's status
        // and body go unused.
        bool signedIn;
        int status;
        std::string body;
        QString text;
        QStringList items;
        const char *textName;
        const char *wayOn;
    } rows[] = {
        {"serverError",
         true,
         500,
         R"({"error":"down"})",
         ReferralPanelCopy::loadFailed,
         {"referralLoadFailed"},
         "referralErrorText",
         "referralRetry"},
        {"missingLink",
         true,
         200,
         R"({"code":"C1","converted":0,"pending":false})",
         ReferralPanelCopy::loadFailed,
         {"referralLoadFailed"},
         "referralErrorText",
         "referralRetry"},
        {"signedOut",
         false,
         200,
         "",
         ReferralPanelCopy::signedOut,
         {"referralError", "referralSignIn"},
         "referralError",
         "referralSignIn"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Created anew for each row, so the single line expected below belongs to this row's load.
        // That check also has to come before the click, because Retry starts another load that
        // fails.
        test::LogCapture log("com.quillstead.referral-invite");
        stand.tokens.provider.idToken = row.signedIn ? std::optional(QStringLiteral("id-1")) : std::nullopt;
        if (row.signedIn)
            stand.script("GET /billing/referral", row.status, row.body);
        load();
        EXPECT_EQ(itemNames(view), row.items);
        EXPECT_EQ(shownText(view, QString::fromLatin1(row.textName)), row.text);
        EXPECT_FALSE(view.state().referral);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].message.startsWith(QStringLiteral("referral load failed: ")));

        auto *wayOn = view.findChild<QAbstractButton *>(QString::fromLatin1(row.wayOn));
        ASSERT_NE(wayOn, nullptr);
        QSignalSpy signIn(&view, &ReferralPanelView::signInRequested);
        // The count runs on across rows, so the retry is measured against a fresh baseline: the
        // first row goes from 1 to 2, the second from 3 to 4.
        const int loads = stand.requestsTo("GET", "/billing/referral");
        // The load above used up the first scripted answer. Without a second one, Retry would get
        // the backend's normal reply instead of failing again.
        if (row.signedIn)
            stand.script("GET /billing/referral", row.status, row.body);
        wayOn->click();
        if (row.signedIn) {
            ASSERT_TRUE(settles([this] { return !view.state().loading; }));
            EXPECT_EQ(stand.requestsTo("GET", "/billing/referral"), loads + 1) << "Retry loads again";
            EXPECT_EQ(signIn.count(), 0);
        } else {
            EXPECT_EQ(signIn.count(), 1);
        }
    }
}

TEST_F(ReferralPanelTest, SummaryAndRefereeRows)
{
    const struct
    {
        const char *name;
        std::string body;
        // No value means that no summary label is shown at all. The joined number comes from the
        // record's converted field and not from the rows: onlyConverted lists a converted referee
        // but has converted 0 and so no summary, while twoJoinedOnePending says 2 joined with a
        // single row.
        std::optional<QString> summary;
        int rows;
    } rows[] = {
        {"noRefereesKey", record(0, ""), std::nullopt, 0},
        {"emptyReferees", record(0, "[]"), std::nullopt, 0},
        {"onlyConverted", record(0, R"([{"sub":"s1","status":"converted"}])"), std::nullopt, 1},
        {"twoJoinedOnePending", record(2, R"([{"email":"a@x","status":"pending"}])"),
         QStringLiteral("2 joined · 1 pending"), 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        stand.script("GET /billing/referral", 200, row.body);
        load();
        EXPECT_EQ(shownText(view, QStringLiteral("referralSummary")), row.summary);
        const QStringList items = itemNames(view);
        EXPECT_EQ(items.count(QStringLiteral("refereeRow")), row.rows);
        EXPECT_EQ(items.contains(QStringLiteral("refereesHeading")), row.rows > 0);
        EXPECT_EQ(items.contains(QStringLiteral("divider")), row.rows > 0);
    }
}

TEST_F(ReferralPanelTest, RefereeNamesAndStatusWords)
{
    // The first referee has no email and gets a placeholder name. The third has a status that is
    // neither converted nor pending, yet it counts as pending in the summary, which gives 1 joined
    // and 2 pending.
    stand.script("GET /billing/referral", 200,
                 record(1,
                        R"([{"sub":"s1","status":"converted"},{"email":"b@x","status":"pending"},)"
                        R"({"email":"c@x","status":"AWAITING sign-up"}])"));
    load();
    const QList<QLabel *> names = shownLabels(QStringLiteral("refereeEmail"));
    const QList<QLabel *> statuses = shownLabels(QStringLiteral("refereeStatus"));
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(statuses.size(), 3);
    EXPECT_EQ(names[0]->text(), QStringLiteral("Signed-up referral"));
    EXPECT_EQ(names[1]->text(), QStringLiteral("b@x"));
    // Status words are recased, not shown as received: "AWAITING sign-up" becomes "Awaiting
    // Sign-up", where the letter after the hyphen stays small. Only the converted status gets the
    // accent colour.
    const QStringList words{QStringLiteral("Converted"), QStringLiteral("Pending"), QStringLiteral("Awaiting Sign-up")};
    const QList<QColor> colours{AppColor::accent(), AppColor::muted(), AppColor::muted()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(statuses[i]->text(), words[i]);
        EXPECT_EQ(statuses[i]->palette().color(QPalette::WindowText), colours[i]);
    }
    EXPECT_EQ(shownText(view, QStringLiteral("referralSummary")), QStringLiteral("1 joined · 2 pending"));
}

TEST_F(ReferralPanelTest, SendTakesTheAddressAsTypedAndEmptiesTheField)
{
    load();
    typeEmail(QStringLiteral("friend"));
    EXPECT_FALSE(view.sendButton()->isEnabled());
    // The leading space, the inner space and the capital letter are deliberate input: the request
    // body and the result text must both carry them unchanged. An @ is enough to enable Send, and
    // "friend" lacks one.
    typeEmail(QStringLiteral(" Jo @Example.com"));
    EXPECT_TRUE(view.sendButton()->isEnabled());
    // Clicked directly rather than through send(), which would wait for the answer and miss the
    // "Sending…" state checked next.
    QTest::mouseClick(view.sendButton(), Qt::LeftButton);
    EXPECT_EQ(view.sendButton()->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_TRUE(view.inviteEmailField()->isEnabled()); // the field stays editable
    ASSERT_TRUE(settles([this] { return !view.state().sending; }));

    EXPECT_EQ(stand.lastBodyOf("/billing/referral/invite"), R"({"email":" Jo @Example.com"})");
    // The double space is expected: one belongs to the sentence and the other is the first
    // character of the typed address.
    EXPECT_EQ(shownText(view, QStringLiteral("referralInviteResult")),
              QStringLiteral("Invite sent to  Jo @Example.com."));
    EXPECT_TRUE(view.inviteEmailField()->text().isEmpty());
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->text(), QStringLiteral("Send"));
    // The record is not read again: the new invitee shows from the next opening.
    EXPECT_EQ(stand.requestsTo("GET", "/billing/referral"), 1);
    EXPECT_EQ(itemNames(view).count(QStringLiteral("refereeRow")), 0);
    const auto events = stand.analytics.sink->events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].name, QStringLiteral("invite_sent"));
    EXPECT_EQ(events[0].properties.value(QStringLiteral("invite_kind")), QStringLiteral("friend"));
}

TEST_F(ReferralPanelTest, AFailedSendKeepsTheAddressAndTheNextSendClearsTheLine)
{
    test::LogCapture log("com.quillstead.referral-invite");
    load();
    stand.script("POST /billing/referral/invite", 200, R"({"ok":true})"); // no invite_link: undecodable
    typeEmail(QStringLiteral("jo@example.com"));
    send();
    EXPECT_EQ(shownText(view, QStringLiteral("referralInviteResult")), ReferralPanelCopy::sendFailed);
    EXPECT_EQ(view.inviteEmailField()->text(), QStringLiteral("jo@example.com"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].message.startsWith(QStringLiteral("friend invite failed: ")));
    EXPECT_TRUE(stand.analytics.sink->events().isEmpty());

    // The undecodable answer is used up, so this second send succeeds with the address still in
    // the field. The old result line must be gone before the new answer arrives, hence the check
    // ahead of the wait.
    QTest::mouseClick(view.sendButton(), Qt::LeftButton);
    EXPECT_FALSE(shownText(view, QStringLiteral("referralInviteResult")));
    ASSERT_TRUE(settles([this] { return !view.state().sending; }));
    EXPECT_EQ(shownText(view, QStringLiteral("referralInviteResult")),
              QStringLiteral("Invite sent to jo@example.com."));
}

TEST_F(ReferralPanelTest, CopyPutsTheLinkOnTheClipboardEveryTime)
{
    load();
    const QString link = stand.backend.baseUrl() + QStringLiteral("/r/DEV123");
    EXPECT_EQ(view.copyButton()->text(), QStringLiteral("Copy"));
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_EQ(view.copyButton()->text(), QStringLiteral("Copied"));
    // Overwriting the clipboard shows that the second click writes the link again, even though the
    // button already reads "Copied".
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
    EXPECT_EQ(view.copyButton()->text(), QStringLiteral("Copied"));
}

// The box shows where the link goes; Copy gives the server's whole link, its attribution kept.
TEST_F(ReferralPanelTest, TheLinkShowsWithoutTrackingAndCopiesWhole)
{
    const QString link = QStringLiteral("https://ondi.test/r/C1?utm_source=app&utm_campaign=winter");
    stand.script("GET /billing/referral", 200,
                 R"({"code":"C1","link":")" + link.toStdString() + R"(","pending":false,"converted":0})");
    load();
    EXPECT_EQ(shownText(view, QStringLiteral("referralLink")), QStringLiteral("https://ondi.test/r/C1"));
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
}

TEST_F(ReferralPanelTest, ASendOutlivesThePanel)
{
    load();
    typeEmail(QStringLiteral("late@example.com"));
    // The second panel starts from the fixture view's state, typed address included, so its Send
    // button can be clicked without typing again.
    auto *panel = new ReferralPanelView(view.state());
    auto *other = new ReferralPanelBinder(*panel, stand.client);
    Q_UNUSED(other);
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    // The view goes away right after the click, before the test waits for the request, so the rest
    // of the send has to finish without touching it.
    delete panel;
    ASSERT_TRUE(settles([this] { return stand.requestsTo("POST", "/billing/referral/invite") == 1; }));
    // The request reaching the backend doesn't yet mean that its answer was handled. The analytics
    // event is recorded on success, so it shows that the send ran to its end after the panel was
    // gone.
    ASSERT_TRUE(settles([this] { return stand.analytics.sink->events().size() == 1; }));
}

} // namespace
} // namespace quillstead
