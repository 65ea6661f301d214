/*
 * Checks what an integration group draws and emits for a given row state, and how an organization
 * policy changes it. Each test pushes a state in with setState, then finds child widgets by object
 * name or button text, so those names and texts are part of the contract under test. Clicks go
 * through the real buttons and the group's signals are recorded in local lists. The policy test
 * wraps a group in a row that follows a policy store, whose scripted answer takes effect on
 * refresh.
 */
#include "app/Main/Integrations/IntegrationGroups.h"
#include "app/Main/Integrations/PolicyProviderRow.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/WaitForTask.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using IntegrationsStatusParsing::AccountStatus;
using Provider = IntegrationsClient::Provider;
using State = IntegrationRowState;

AccountStatus account(const char *key, bool primary = false, bool reauth = false)
{
    AccountStatus a;
    a.accountKey = QLatin1String(key);
    a.label = QLatin1String(key) + QStringLiteral("@example.com");
    a.primary = primary;
    a.reauthRequired = reauth;
    a.status = QStringLiteral("active");
    return a;
}

// The search is recursive and keeps child order. Tests index the result by position, so a group
// has to create its rows in the order of the accounts it was given.
QList<QWidget *> rowsOf(QWidget *group)
{
    QList<QWidget *> rows;
    for (QWidget *row : group->findChildren<QWidget *>(QStringLiteral("accountRow")))
        rows.append(row);
    return rows;
}

// Also called on a whole group, where header buttons and row buttons end up in one list. The order
// is that of the widget tree, and the comparisons depend on it.
QStringList buttonsOf(QWidget *row)
{
    QStringList texts;
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>())
        texts.append(button->text());
    return texts;
}

// Returns the first match in tree order, or null. Callers that click the result directly rely on
// the text being present, so pass the single row when several rows share a caption such as
// "Disconnect".
QAbstractButton *button(QWidget *in, const QString &text)
{
    for (QAbstractButton *b : in->findChildren<QAbstractButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Tests existence in the tree, not visibility: a widget that is merely hidden still counts as
// present.
bool has(QWidget *group, const char *objectName)
{
    return group->findChild<QWidget *>(QLatin1String(objectName)) != nullptr;
}

TEST(IntegrationGroupsTest, BuiltInRowsFollowThePlanAndEachDisconnectNamesItsOwnKey)
{
    IntegrationGroup group(Provider::google, AppColor::warnFg());
    // No account carries the primary flag here. The separate key "g-2" alone decides the chip, so
    // row 1 has it and loses "Make primary", while the expired g-3 offers "Reconnect" in that
    // place.
    group.setState(State::loaded({account("g-1"), account("g-2"), account("g-3", false, true)}, QStringLiteral("g-2")),
                   false);
    group.resize(500, group.sizeHint().height());
    group.show();
    const QList<QWidget *> rows = rowsOf(&group);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(buttonsOf(rows[0]), (QStringList{QStringLiteral("Make primary"), QStringLiteral("Disconnect")}));
    EXPECT_EQ(buttonsOf(rows[1]), QStringList{QStringLiteral("Disconnect")});
    EXPECT_EQ(buttonsOf(rows[2]), (QStringList{QStringLiteral("Reconnect"), QStringLiteral("Disconnect")}));
    EXPECT_FALSE(rows[0]->findChild<QLabel *>(QStringLiteral("primaryChip")));
    EXPECT_TRUE(rows[1]->findChild<QLabel *>(QStringLiteral("primaryChip")));
    const auto *expired = rows[2]->findChild<QLabel *>(QStringLiteral("accountStatus"));
    EXPECT_EQ(expired->text(), QStringLiteral("Access expired \u2014 reconnect this account"));
    EXPECT_EQ(expired->palette().color(QPalette::WindowText), AppColor::warnFg());
    EXPECT_TRUE(button(&group, QStringLiteral("Add another account")));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&group));

    // The key is optional because an empty one has a meaning of its own: the whole provider is
    // disconnected rather than one account.
    QList<std::optional<QString>> disconnects;
    QStringList primaries;
    int reconnects = 0;
    QObject::connect(&group, &IntegrationGroup::disconnectAccountClicked,
                     [&](const std::optional<QString> &key) { disconnects.append(key); });
    QObject::connect(&group, &IntegrationGroup::makePrimaryClicked, [&](const QString &key) { primaries.append(key); });
    QObject::connect(&group, &IntegrationGroup::reconnectClicked, [&] { ++reconnects; });
    // click() emits before it returns and the lambdas are connected directly, so the results can
    // be checked without running the event loop.
    button(rows[1], QStringLiteral("Disconnect"))->click();
    button(rows[0], QStringLiteral("Make primary"))->click();
    button(rows[2], QStringLiteral("Reconnect"))->click();
    ASSERT_EQ(disconnects.size(), 1);
    EXPECT_EQ(disconnects[0], QStringLiteral("g-2"));
    EXPECT_EQ(primaries, QStringList{QStringLiteral("g-1")});
    EXPECT_EQ(reconnects, 1);

    // The only account: removing it disconnects the provider, so no key goes with it.
    group.setState(State::loaded({account("g-1", true)}, std::nullopt), false);
    // The rows are looked up again because the earlier list holds pointers taken before this
    // setState.
    button(rowsOf(&group)[0], QStringLiteral("Disconnect"))->click();
    ASSERT_EQ(disconnects.size(), 2);
    EXPECT_EQ(disconnects[1], std::nullopt);
}

// Feeds the same states to a built-in and a catalogue group to pin where they differ: while
// waiting without accounts, the built-in one offers "Cancel" and the catalogue one has no button.
TEST(IntegrationGroupsTest, WaitingErrorsAndHeaderActionsShowByState)
{
    IntegrationGroup builtIn(Provider::slack, AppColor::warnFg());
    const IntegrationsCatalog::Entry notion{QStringLiteral("notion"),
                                            QStringLiteral("Notion"),
                                            QStringLiteral("Docs"),
                                            false,
                                            false,
                                            QStringLiteral("#000000"),
                                            false};
    GenericIntegrationGroup catalogue(notion);
    const QString longError = QStringLiteral("Connection timed out \u2014 did you finish in the browser? ").repeated(6);
    const struct
    {
        const char *name;
        State state;
        bool connecting;
        QStringList builtInButtons;
        QStringList catalogueButtons;
        // Waiting and error are separate columns because they can hold together: a group with an
        // old error may be in a new attempt and then shows both lines.
        bool waiting;
        bool error;
    } rows[] = {
        {"unknown", State::unknown(), false, {}, {}, false, false},
        {"disconnected", State::disconnected(), false, {"Connect"}, {"Connect"}, false, false},
        {"disconnected, waiting", State::disconnected(), true, {"Cancel"}, {}, true, false},
        {"error, waiting", State::error(longError), true, {"Cancel"}, {}, true, true},
        {"loaded, waiting",
         State::loaded({account("a", true)}, std::nullopt),
         true,
         {"Disconnect"},
         {"Disconnect"},
         true,
         false},
    };
    // Both groups are reused from row to row, so leftovers fail as well. The last row, for
    // instance, requires that the groupError of the row before it has left the tree.
    for (const auto &row : rows) {
        builtIn.setState(row.state, row.connecting);
        catalogue.setState(row.state, row.connecting);
        QStringList shown = buttonsOf(&builtIn);
        EXPECT_EQ(shown, row.builtInButtons) << row.name;
        EXPECT_EQ(buttonsOf(&catalogue), row.catalogueButtons) << row.name;
        EXPECT_EQ(has(&builtIn, "waitingLine"), row.waiting) << row.name;
        EXPECT_EQ(has(&catalogue, "waitingLine"), row.waiting) << row.name;
        EXPECT_EQ(has(&builtIn, "groupError"), row.error) << row.name;
        // The spinner belongs to the unknown state only. Waiting for a connection does not bring
        // it up.
        EXPECT_EQ(has(&builtIn, "headerSpinner"), row.state.kind == State::Kind::unknown) << row.name;
    }
    builtIn.setState(State::error(longError), false);
    builtIn.resize(500, 400);
    auto *error = builtIn.findChild<LineLimitedText *>(QStringLiteral("groupError"));
    ASSERT_TRUE(error);
    // The two-line limit concerns display only: text() must still return all six repeats.
    EXPECT_EQ(error->maximumLines(), 2);
    EXPECT_EQ(error->text(), longError);

    // One listed account of a catalogue provider: neither the chip nor "Make primary", and a
    // provider with one account at most offers no other.
    catalogue.setState(State::loaded({account("n-1")}, QStringLiteral("n-1")), false);
    EXPECT_FALSE(has(&catalogue, "primaryChip"));
    EXPECT_EQ(buttonsOf(&catalogue), QStringList{QStringLiteral("Disconnect")});
}

TEST(IntegrationGroupsTest, APolicyFadesOrLocksAGroupAndCaptionsIt)
{
    // Declared before the row so that it is destroyed after it, since the row is built on this
    // store.
    test::ScopedPolicyStore policies;
    auto *group = new IntegrationGroup(Provider::linear, AppColor::warnFg()); // the row takes it
    group->setState(State::disconnected(), false);
    PolicyProviderRow row(group, QStringLiteral("linear"), policies.store);
    auto *caption = row.findChild<QWidget *>(QStringLiteral("policyCaption"));
    row.show();
    // isVisible() is false for any child of a window not yet shown, so this check says something
    // only after row.show().
    EXPECT_FALSE(caption->isVisible());

    // Starting from unmanaged() leaves managed false while the provider map already says
    // "blocked". That isolates the managed flag: the same entry has no effect until the flag is
    // set.
    EffectivePolicy blocked = EffectivePolicy::unmanaged();
    blocked.policy.integrationProviders.insert(QStringLiteral("linear"), QStringLiteral("blocked"));
    policies.answer = blocked;
    // The answer has to be set before refresh(), and the task must finish before the badge is
    // read.
    test::waitForTask(policies.store.refresh());
    EXPECT_EQ(row.badge(), PolicyProviderBadge::none); // not managed: untouched

    blocked.managed = true;
    policies.answer = blocked;
    test::waitForTask(policies.store.refresh());
    EXPECT_EQ(row.badge(), PolicyProviderBadge::turnedOff);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("policyCaptionText"))->text(),
              QStringLiteral("Turned off by your organization"));

    // No refresh happens here: the row has to work out its badge again from the policy it already
    // holds. Blocked and not connected gives turnedOff with the group disabled; blocked and
    // connected gives suspended with the group enabled.
    row.setConnected(true);
    EXPECT_EQ(row.badge(), PolicyProviderBadge::suspended);
    EXPECT_TRUE(group->isEnabled());
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("policyCaptionText"))->text(),
              QStringLiteral("Suspended by your organization"));
}

} // namespace
} // namespace quillstead
