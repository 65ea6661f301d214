/*
 * Sends a reminder through MessagesReminderSender and the MessagesService inside it, with the
 * recipient read from a temporary settings store. One test ends at a recording sender, the other
 * at a sender that refuses.
 */
#include "app/Services/Messaging/MessagesReminderSender.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "tests/support/RecordingMessagesSender.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

TEST(MessagesReminderSender, SendsToTheSelfRecipientWhereMessagesCanSend)
{
    ScopedTempDefaults defaults;
    // The spaces around the number are there to be trimmed: the handle recorded below must be
    // +15550100 without them.
    defaults.store().set(UserSettingsKeys::reminderSelfRecipient, QStringLiteral(" +15550100 "));
    RecordingMessagesSender sender;
    MessagesReminderSender reminders(MessagesService(sender, defaults.store()));

    EXPECT_EQ(reminders.unavailableReason(), std::nullopt);
    waitForTask(reminders.sendToSelf(QStringLiteral("Pay rent")));
    // Stops the test on an empty list, before at(0) would index into it.
    ASSERT_EQ(sender.sent.size(), 1);
    EXPECT_EQ(sender.sent.at(0).handle, QStringLiteral("+15550100"));
    EXPECT_EQ(sender.sent.at(0).body, QStringLiteral("Pay rent"));
}

TEST(MessagesReminderSender, TheLinuxSenderRefusesWithItsOwnText)
{
    ScopedTempDefaults defaults;
    defaults.store().set(UserSettingsKeys::reminderSelfRecipient, QStringLiteral("+15550100"));
    UnavailableMessagesSender sender;
    MessagesReminderSender reminders(MessagesService(sender, defaults.store()));

    EXPECT_EQ(reminders.unavailableReason(), QStringLiteral("Messages isn't available on this computer."));
    try {
        waitForTask(reminders.sendToSelf(QStringLiteral("Pay rent")));
        // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
        // the catch below can't hide it.
        ADD_FAILURE() << "sent";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Messages isn't available on this computer.");
    }
}
