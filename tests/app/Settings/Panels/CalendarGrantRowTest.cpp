/*
 * Checks the row that reports calendar and reminders access, using an in-memory store whose two
 * standings the tests set directly. The store is handed to a service, the row reads the standings
 * through it, and the labels and the retry button follow from the pair. Standings are read on
 * show, on refresh and on retry, not in between. The last test covers the hint text by itself,
 * without a widget.
 */
#include "app/Settings/Panels/CalendarGrantRow.h"

#include "platform/Calendar/InMemoryCalendarStore.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(CalendarGrantRow, StatusAndTheConnectedLabelFollowBothStandings)
{
    using A = CalendarAuthorization;
    // Full access is the one value that counts as connected. Write-only calendar access with full
    // reminders therefore reads the same as denied calendar access: "Reminders connected —
    // Calendar not connected".
    const struct
    {
        const char *name;
        A events;
        A reminders;
        QString status;
        bool connected;
    } rows[] = {
        {"bothGranted", A::fullAccess, A::fullAccess, "Calendar and Reminders connected", true},
        {"remindersDenied", A::fullAccess, A::denied, "Calendar connected — Reminders not connected", false},
        {"calendarDenied", A::denied, A::fullAccess, "Reminders connected — Calendar not connected", false},
        {"bothDenied", A::denied, A::denied, "Not connected", false},
        {"undeterminedAndDenied", A::notDetermined, A::denied, "Not connected", false},
        {"writeOnlyIsNotConnected", A::writeOnly, A::fullAccess, "Reminders connected — Calendar not connected", false},
        {"restricted", A::fullAccess, A::restricted, "Calendar connected — Reminders not connected", false},
    };
    for (const auto &row : rows) {
        // A fresh store, service and row for each case, so nothing carries over. The standings
        // must be set before the move, which leaves this pointer empty.
        auto store = std::make_unique<InMemoryCalendarStore>();
        store->eventsAccess = row.events;
        store->remindersAccess = row.reminders;
        EventKitService service(std::move(store));
        CalendarGrantRow grantRow(service);
        grantRow.show();
        EXPECT_EQ(grantRow.findChild<QLabel *>(QStringLiteral("calendarGrantStatus"))->text(), row.status) << row.name;
        // isHidden() reads the label's own hidden flag, so the answer doesn't depend on whether
        // the row is really on screen.
        EXPECT_EQ(!grantRow.findChild<QWidget *>(QStringLiteral("calendarGrantConnected"))->isHidden(), row.connected)
            << row.name;
        // Not connected says which folder could not be used, in the error colour, with a way to read
        // again once it is mended; connected says nothing more and offers nothing.
        QLabel *problem = grantRow.findChild<QLabel *>(QStringLiteral("calendarGrantErrorText"));
        ASSERT_TRUE(problem) << row.name;
        EXPECT_EQ(problem->isVisibleTo(&grantRow), !row.connected) << row.name;
        auto *retry = grantRow.findChild<QAbstractButton *>(QStringLiteral("calendarGrantRetry"));
        ASSERT_TRUE(retry) << row.name;
        EXPECT_EQ(retry->isVisibleTo(&grantRow), !row.connected) << row.name;
        // The symbol stands beside the title and status, however many lines the problem takes.
        grantRow.resize(420, grantRow.heightForWidth(420));
        // Applies the layout at once. Otherwise the geometries read below could still be those
        // from before the resize.
        grantRow.layout()->activate();
        const QRect symbol = grantRow.findChild<QWidget *>(QStringLiteral("calendarGrantSymbol"))->geometry();
        const QRect status = grantRow.findChild<QWidget *>(QStringLiteral("calendarGrantStatus"))->geometry();
        // A symbol centred on the full height of the row would sink below the status once the
        // problem text wraps, and this would fail.
        EXPECT_LE(symbol.center().y(), status.bottom()) << row.name;
        if (!row.connected) {
            EXPECT_TRUE(problem->text().contains(QStringLiteral("read and write"))) << row.name;
            EXPECT_EQ(problem->palette().color(QPalette::WindowText), AppColor::dangerFg()) << row.name;
            EXPECT_TRUE(retry->isEnabled()) << row.name;
        }
    }
}

TEST(CalendarGrantRow, ReadsTheStandingsAgainEachTimeItIsShown)
{
    auto owned = std::make_unique<InMemoryCalendarStore>();
    // Keeps a way to reach the store after ownership moves to the service. The reference stays
    // good because the service outlives every use of it here.
    InMemoryCalendarStore &store = *owned;
    // Reminders keep the store's default, which the full "connected" status further down shows to
    // be granted.
    store.eventsAccess = CalendarAuthorization::denied;
    EventKitService service(std::move(owned));
    CalendarGrantRow row(service);
    row.show();
    EXPECT_EQ(row.events(), EventKitAccessPolicy::Standing::blocked);

    store.eventsAccess = CalendarAuthorization::fullAccess;
    EXPECT_EQ(row.events(), EventKitAccessPolicy::Standing::blocked); // not watched while shown
    row.hide();
    // Hiding first matters, since it is the change from hidden to shown that triggers the new
    // reading.
    row.show();
    EXPECT_EQ(row.events(), EventKitAccessPolicy::Standing::granted);
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("calendarGrantStatus"))->text(),
              QStringLiteral("Calendar and Reminders connected"));

    // Retry reads again without the row leaving the screen: the folder was mended while it stood.
    store.remindersAccess = CalendarAuthorization::denied;
    // Puts the row into the not-connected state, so that Retry is on offer before access is given
    // back.
    row.refresh();
    store.remindersAccess = CalendarAuthorization::fullAccess;
    row.findChild<QAbstractButton *>(QStringLiteral("calendarGrantRetry"))->click();
    EXPECT_EQ(row.reminders(), EventKitAccessPolicy::Standing::granted);
    // With both standings granted again, the button withdraws.
    EXPECT_FALSE(row.findChild<QAbstractButton *>(QStringLiteral("calendarGrantRetry"))->isVisibleTo(&row));
}

TEST(CalendarGrantRules, TheHintNamesTheFoldersThatCouldNotBeUsedUnderTheDataFolder)
{
    using S = CalendarGrantRules::Standing;
    // Built from the real home folder, so the shortening to ~ can be checked whoever runs the
    // test.
    const QString data = QDir::homePath() + QStringLiteral("/.local/share/Quillstead");
    const struct
    {
        S events;
        S reminders;
        // No hint at all when both are granted. A standing of "ask" is worded like a blocked one,
        // and the sentence switches between "each must be" and "it must be" with the number of
        // folders named.
        std::optional<QString> hint;
    } rows[] = {
        {S::granted, S::granted, std::nullopt},
        {S::blocked, S::blocked,
         "Ondi couldn't use the Calendars and Reminders folders in ~/.local/share/Quillstead: each must be a "
         "folder you can read and write."},
        {S::granted, S::blocked,
         "Ondi couldn't use the Reminders folder in ~/.local/share/Quillstead: it must be a folder you can "
         "read and write."},
        {S::ask, S::granted,
         "Ondi couldn't use the Calendars folder in ~/.local/share/Quillstead: it must be a folder you can "
         "read and write."},
    };
    // Compares optionals, so a missing hint and an empty one would not pass for each other.
    for (const auto &row : rows)
        EXPECT_EQ(CalendarGrantRules::hint(row.events, row.reminders, data), row.hint);
    EXPECT_EQ(CalendarGrantRules::hint(S::blocked, S::granted, QStringLiteral("/srv/q")),
              QStringLiteral("Ondi couldn't use the Calendars folder in /srv/q: it must be a folder you can "
                             "read and write."))
        << "a folder outside the home folder is shown whole";
}
