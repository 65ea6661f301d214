/*
 * Tests how MessagesService turns a recipient and a body into an AppleScript and hands them to a
 * sender. The quoting and the script text are checked as plain functions. The sending tests run
 * the whole path with a recording sender and temporary defaults, so they can tell a message
 * refused by the service's own checks from one that reached the sender and failed there.
 */
#include "app/Services/Messaging/MessagesService.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "tests/support/RecordingMessagesSender.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Runs the task to its end and turns the outcome into a value the tables can compare: the error's
// kind, or nullopt for success. An exception of another type is not caught here and fails the
// test.
std::optional<MessagesSendError::Kind> failureOf(QCoro::Task<void> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const MessagesSendError &error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(MessagesService, QuotingEscapesBackslashesBeforeQuotes)
{
    struct Row
    {
        const char *name;
        QString text;
        QString quoted;
    };
    // The "backslash then quote" row fixes the order of escaping. The two characters \" must
    // become \\\": the backslash is doubled first, then the quote gets its own. Escaping quotes
    // first would double that added backslash too, giving four backslashes and a bare quote that
    // ends the script string early.
    const Row rows[] = {
        {"plain", QStringLiteral("hi"), QStringLiteral(R"("hi")")},
        {"empty", QString(), QStringLiteral(R"("")")},
        {"double quote", QStringLiteral(R"(say "hi")"), QStringLiteral(R"("say \"hi\"")")},
        {"backslash", QStringLiteral(R"(a\b)"), QStringLiteral(R"("a\\b")")},
        {"backslash then quote", QStringLiteral(R"(\")"), QStringLiteral(R"("\\\"")")},
        {"line break kept", QStringLiteral("a\nb"), QStringLiteral("\"a\nb\"")},
        {"script words stay text", QStringLiteral(R"(" & do shell script "x)"),
         QStringLiteral(R"("\" & do shell script \"x")")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MessagesService::quoted(row.text), row.quoted) << row.name;
}

TEST(MessagesService, ScriptPrefersTheIMessageServiceAndEndsWithoutALineFeed)
{
    EXPECT_EQ(MessagesService::script(QStringLiteral("+15550100"), QStringLiteral(R"(Say "hi")")),
              QStringLiteral("tell application \"Messages\"\n"
                             "  try\n"
                             "    set targetService to 1st service whose service type is iMessage\n"
                             "  on error\n"
                             "    set targetService to 1st service\n"
                             "  end try\n"
                             "  send \"Say \\\"hi\\\"\" to participant \"+15550100\" of targetService\n"
                             "end tell"));
}

TEST(MessagesService, SendTrimsAndChecksBeforeTheSenderRuns)
{
    struct Row
    {
        const char *name;
        QString handle;
        QString body;
        std::optional<MessagesSendError::Kind> failure;
        OutgoingMessage sent;
    };
    const QString body = QStringLiteral("Line one\n\nLine two");
    // In the first row both values are blank and the recipient's error is expected, so the handle
    // has to be checked before the body. The last row trims only the ends: the empty line inside
    // the body must survive, in the recorded body and in the script.
    const Row rows[] = {
        {"both empty names the recipient",
         QStringLiteral("  "),
         QString(),
         MessagesSendError::Kind::invalidRecipient,
         {}},
        {"blank body", QStringLiteral("+15550100"), QStringLiteral(" \n \n"), MessagesSendError::Kind::invalidBody, {}},
        {"trimmed, inner breaks kept",
         QStringLiteral("  mia@example.com \n"),
         QStringLiteral("\n\n") + body + QStringLiteral("\n "),
         std::nullopt,
         {QStringLiteral("mia@example.com"), body, MessagesService::script(QStringLiteral("mia@example.com"), body)}},
    };
    for (const Row &row : rows) {
        // Built anew for each row, so a message recorded for one row can't satisfy or break the
        // next.
        ScopedTempDefaults defaults;
        RecordingMessagesSender sender;
        MessagesService service(sender, defaults.store());
        EXPECT_EQ(failureOf(service.send(row.handle, row.body)), row.failure) << row.name;
        if (row.failure)
            EXPECT_TRUE(sender.sent.isEmpty()) << row.name;
        else
            EXPECT_EQ(sender.sent, QList<OutgoingMessage>{row.sent}) << row.name;
    }
}

TEST(MessagesService, SendToSelfNeedsTheStoredRecipient)
{
    struct Row
    {
        const char *name;
        std::optional<QString> stored;
        std::optional<MessagesSendError::Kind> failure;
        QString handle;
    };
    const Row rows[] = {
        {"not stored", std::nullopt, MessagesSendError::Kind::invalidRecipient, {}},
        {"blank", QStringLiteral(" \n"), MessagesSendError::Kind::invalidRecipient, {}},
        {"stored with spaces", QStringLiteral("  +15550100 "), std::nullopt, QStringLiteral("+15550100")},
    };
    for (const Row &row : rows) {
        ScopedTempDefaults defaults;
        // A row without a value leaves the key absent, which is a different case from the blank
        // text stored by the second row.
        if (row.stored)
            defaults.store().set(UserSettingsKeys::reminderSelfRecipient, *row.stored);
        RecordingMessagesSender sender;
        MessagesService service(sender, defaults.store());
        EXPECT_EQ(failureOf(service.sendToSelf(QStringLiteral("Pay rent"))), row.failure) << row.name;
        // An assertion that stops the test, because at(0) below needs the one element.
        ASSERT_EQ(sender.sent.size(), row.failure ? 0 : 1) << row.name;
        if (!row.failure) {
            EXPECT_EQ(sender.sent.at(0).handle, row.handle) << row.name;
        }
    }
}

TEST(MessagesService, TheSendersFailureReachesTheCallerUnchanged)
{
    ScopedTempDefaults defaults;
    RecordingMessagesSender sender;
    // The script error code -1743 is turned into permissionDenied here, and the caller must get
    // that same kind back.
    sender.failure = MessagesSendError::fromScriptFailure(-1743, QStringLiteral("no"));
    MessagesService service; // the installed sender and defaults
    EXPECT_EQ(failureOf(service.send(QStringLiteral("+15550100"), QStringLiteral("Hi"))),
              MessagesSendError::Kind::permissionDenied);
    // The recorder notes the message even when it then fails, so a count of one shows that the
    // error came from the sender and not from the checks before it.
    EXPECT_EQ(sender.sent.size(), 1);
}

} // namespace
