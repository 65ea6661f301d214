#include "app/Settings/Panels/CalendarGrantRow.h"

#include "platform/Calendar/InMemoryCalendarStore.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(CalendarGrantRow, StatusAndTheConnectedLabelFollowBothStandings)
{
    using A = CalendarAuthorization;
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
        auto store = std::make_unique<InMemoryCalendarStore>();
        store->eventsAccess = row.events;
        store->remindersAccess = row.reminders;
        EventKitService service(std::move(store));
        CalendarGrantRow grantRow(service);
        grantRow.show();
        EXPECT_EQ(grantRow.findChild<QLabel *>(QStringLiteral("calendarGrantStatus"))->text(), row.status) << row.name;
        EXPECT_EQ(!grantRow.findChild<QWidget *>(QStringLiteral("calendarGrantConnected"))->isHidden(), row.connected)
            << row.name;
        // Nothing here asks the user or opens a settings pane.
        EXPECT_TRUE(grantRow.findChildren<QAbstractButton *>().isEmpty()) << row.name;
    }
}

TEST(CalendarGrantRow, ReadsTheStandingsAgainEachTimeItIsShown)
{
    auto owned = std::make_unique<InMemoryCalendarStore>();
    InMemoryCalendarStore &store = *owned;
    store.eventsAccess = CalendarAuthorization::denied;
    EventKitService service(std::move(owned));
    CalendarGrantRow row(service);
    row.show();
    EXPECT_EQ(row.events(), EventKitAccessPolicy::Standing::blocked);

    store.eventsAccess = CalendarAuthorization::fullAccess;
    EXPECT_EQ(row.events(), EventKitAccessPolicy::Standing::blocked); // not watched while shown
    row.hide();
    row.show();
    EXPECT_EQ(row.events(), EventKitAccessPolicy::Standing::granted);
    EXPECT_EQ(row.findChild<QLabel *>(QStringLiteral("calendarGrantStatus"))->text(),
              QStringLiteral("Calendar and Reminders connected"));
}
