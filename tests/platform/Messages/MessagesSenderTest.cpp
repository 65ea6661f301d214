/*
 * Checks that the sender made on this platform refuses to send with a typed error, and that a
 * failed script's number and text become an error kind and a readable sentence.
 */
#include "platform/Messages/MessagesSender.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(MessagesSender, TheLinuxSenderRefusesEverySendAsUnavailable)
{
    std::unique_ptr<MessagesSender> sender(MessagesSender::makeDefault());
    // Stops the test here if there is no error, since the next line dereferences it.
    ASSERT_TRUE(sender->unavailability());
    EXPECT_EQ(sender->unavailability()->kind(), MessagesSendError::Kind::messagesAppNotAvailable);
    try {
        test::waitForTask(sender->send({QStringLiteral("+15550100"), QStringLiteral("Hi"), QStringLiteral("script")}));
        // Reached only when the send did not throw. An exception of another type passes the
        // handler below and fails the test as uncaught.
        FAIL() << "sent";
    } catch (const MessagesSendError &error) {
        EXPECT_EQ(error.kind(), MessagesSendError::Kind::messagesAppNotAvailable);
        EXPECT_EQ(error.description(), QStringLiteral("Messages isn't available on this computer."));
    }
}

TEST(MessagesSender, ScriptFailuresReadAsPermissionOrBracketedDetail)
{
    struct Row
    {
        const char *name;
        std::optional<int> number;
        std::optional<QString> message;
        MessagesSendError::Kind kind;
        QString description;
    };
    // The number -1743 alone selects permissionDenied, and its message is dropped from the text.
    // Other failures keep both parts: a missing number is shown as 0, giving "[0] Boom", and a
    // missing message as "unknown", giving "[12] unknown".
    const Row rows[] = {
        {"refused control", -1743, QStringLiteral("Not authorised"), MessagesSendError::Kind::permissionDenied,
         QStringLiteral("Ondi needs permission to control Messages. Open System Settings \u2192 Privacy & Security "
                        "\u2192 Automation.")},
        {"numbered error", -1728, QStringLiteral("Can't get participant"), MessagesSendError::Kind::scriptError,
         QStringLiteral("Messages script error: [-1728] Can't get participant")},
        {"no number", std::nullopt, QStringLiteral("Boom"), MessagesSendError::Kind::scriptError,
         QStringLiteral("Messages script error: [0] Boom")},
        {"no message", 12, std::nullopt, MessagesSendError::Kind::scriptError,
         QStringLiteral("Messages script error: [12] unknown")},
    };
    for (const Row &row : rows) {
        const MessagesSendError error = MessagesSendError::fromScriptFailure(row.number, row.message);
        EXPECT_EQ(error.kind(), row.kind) << row.name;
        EXPECT_EQ(error.description(), row.description) << row.name;
    }
}

} // namespace
