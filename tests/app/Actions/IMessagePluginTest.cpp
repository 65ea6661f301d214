/*
 * Runs the iMessage plugin's single execute step with a scripted contact resolver and a sender
 * that records messages instead of delivering them. A recipient that looks like an address goes
 * straight to the sender, while anything else is resolved to a contact first. Tests compare the
 * whole returned execution and then read the recorders to see what was sent, looked up and
 * confirmed. The last two tests need no fixture: one runs the plugin the application itself makes,
 * the other checks the address rule directly.
 */
#include "app/Actions/IMessagePlugin.h"
#include "app/Actions/ApplicationPlugins.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingMessagesSender.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::ScriptedContactResolver;

// Passing nullopt gives a contact that is found but cannot be written to, which is a different
// outcome from a name with no match.
ResolvedContact person(QString id, QString name, std::optional<QString> imessage)
{
    ResolvedContact contact = ScriptedContactResolver::contact(std::move(id), std::move(name));
    contact.imessageAddress = std::move(imessage);
    return contact;
}

class IMessagePluginTest : public ::testing::Test
{
protected:
    // Builds a new plugin per call around the fixture's sender and resolver, so the recorders hold
    // what happened after it returns. The plugin lives until waitForTask has finished the task.
    ActionExecution run(TagFields fields)
    {
        IMessagePlugin plugin(MessagesService(sender, defaults.store()), resolver);
        return test::waitForTask(plugin.execute(std::move(fields), {}));
    }

    test::ScopedTempDefaults defaults;
    test::RecordingMessagesSender sender;
    ScriptedContactResolver resolver;
};

TEST_F(IMessagePluginTest, OutcomesByRecipient)
{
    // Answers are keyed by the text of the `to` field, not by the contact's full name. A text
    // without an entry counts as not found.
    resolver.answers.insert(QStringLiteral("Oskar"),
                            ContactResolution::resolved(person("c1", "Oskar Brandt", "+15550100")));
    // The display name is the phone number itself, so a successful send has no name to link with
    // the address.
    resolver.answers.insert(QStringLiteral("Self"),
                            ContactResolution::resolved(person("c2", "+15550199", "+15550199")));
    resolver.answers.insert(QStringLiteral("Nomad"), ContactResolution::resolved(person("c3", "Nomad", std::nullopt)));
    // The addresses "1" and "2" are fillers: an ambiguous name ends before any of them is used.
    resolver.answers.insert(
        QStringLiteral("Sam"),
        ContactResolution::needsDisambiguation({person("a", "Sam A", "1"), person("b", "Sam B", "2")}));
    resolver.answers.insert(
        QStringLiteral("Alex"),
        ContactResolution::needsDisambiguation({person("a", "Alex A", "1"), person("b", "Alex B", "2"),
                                                person("c", "Alex C", "3"), person("d", "Alex D", "4")}));
    struct Row
    {
        const char *name;
        TagFields fields;
        // Compared as a whole, so the line shown to the user and the metadata must both match.
        ActionExecution expected;
        QString sentTo; // empty: nothing sent
        QList<ScriptedContactResolver::Recorded> confirmations;
        // True when the text must go through the contact resolver; addresses and early refusals
        // skip it.
        bool resolves;
    };
    // Checks run in a fixed order, visible in `resolves`: a blank body or an unverified address
    // stops the run before any lookup. The unverified flag counts only as the exact text "true",
    // so "True" still sends. "555 010" has six digits, one short of a phone number, and is looked
    // up as a name. With four matches the line names three, but the `candidates` value still says
    // 4.
    const Row rows[] = {
        {"address with @ goes straight out",
         {{"to", " mia@example.com "}, {"body", "Hi"}},
         {true, "_\u2713 iMessage sent to mia@example.com_", {{"recipient", "mia@example.com"}}},
         "mia@example.com",
         {},
         false},
        {"punctuated phone number",
         {{"to", "+1 (555) 010-0000"}, {"body", "Hi"}},
         {true, "_\u2713 iMessage sent to +1 (555) 010-0000_", {{"recipient", "+1 (555) 010-0000"}}},
         "+1 (555) 010-0000",
         {},
         false},
        {"resolved name records the match",
         {{"to", "Oskar"}, {"body", "Hi"}, {"context", "Personal"}},
         {true, "_\u2713 iMessage sent to Oskar Brandt_", {{"recipient", "Oskar Brandt"}}},
         "+15550100",
         {{"Oskar", "imessage", "+15550100"}},
         true},
        {"display name equal to the address records nothing",
         {{"to", "Self"}, {"body", "Hi"}},
         {true, "_\u2713 iMessage sent to +15550199_", {{"recipient", "+15550199"}}},
         "+15550199",
         {},
         true},
        {"blank body",
         {{"to", "Oskar"}, {"body", " \n"}},
         ActionExecution::failed("_\u2717 iMessage failed: missing recipient or body_", "missing_fields"),
         {},
         {},
         false},
        {"unverified literal address",
         {{"to", "+15550100"}, {"body", "Hi"}, {"recipient_unverified", "true"}},
         ActionExecution::failed("_\u2717 Didn't send: +15550100 isn't in your contacts and didn't come from this "
                                 "conversation. Ask Ondi to look the contact up, or repeat the address yourself._",
                                 "recipient_unverified"),
         {},
         {},
         false},
        {"flag other than true is ignored",
         {{"to", "+15550100"}, {"body", "Hi"}, {"recipient_unverified", "True"}},
         {true, "_\u2713 iMessage sent to +15550100_", {{"recipient", "+15550100"}}},
         "+15550100",
         {},
         false},
        {"six digits are a name",
         {{"to", "555 010"}, {"body", "Hi"}},
         ActionExecution::failed("_\u2717 Couldn't find 555 010 in your contacts_", "not_found"),
         {},
         {},
         true},
        {"contact without an iMessage address",
         {{"to", "Nomad"}, {"body", "Hi"}},
         {false, "_\u2717 Nomad has no iMessage address on file_", {{"error", "no_address"}, {"contact", "c3"}}},
         {},
         {},
         true},
        {"two matches",
         {{"to", "Sam"}, {"body", "Hi"}},
         {false,
          "_\u26A0 Multiple matches for Sam: Sam A, Sam B. Be more specific (e.g. \"Oskar Brandt\")._",
          {{"error", "ambiguous"}, {"candidates", "2"}}},
         {},
         {},
         true},
        {"four matches name three",
         {{"to", "Alex"}, {"body", "Hi"}},
         {false,
          "_\u26A0 Multiple matches for Alex: Alex A, Alex B, Alex C. Be more specific (e.g. \"Oskar Brandt\")._",
          {{"error", "ambiguous"}, {"candidates", "4"}}},
         {},
         {},
         true},
    };
    for (const Row &row : rows) {
        // The recorders are emptied for each row, while the scripted answers stay in place for all
        // of them.
        sender.sent.clear();
        resolver.confirmations.clear();
        resolver.resolveCalls.clear();
        EXPECT_EQ(run(row.fields), row.expected) << row.name;
        if (row.sentTo.isEmpty()) {
            EXPECT_TRUE(sender.sent.isEmpty()) << row.name;
        } else {
            // Fatal because the next line reads the first entry, and exact so that a double send
            // is caught.
            ASSERT_EQ(sender.sent.size(), 1) << row.name;
            EXPECT_EQ(sender.sent.at(0).handle, row.sentTo) << row.name;
        }
        EXPECT_EQ(resolver.confirmations, row.confirmations) << row.name;
        // A name is looked up once per run, and a literal address not at all.
        EXPECT_EQ(resolver.resolveCalls.size(), row.resolves ? 1 : 0) << row.name;
    }
}

TEST_F(IMessagePluginTest, ResolutionAsksTheIMessageChannelWithTheBodyAndContext)
{
    // No answer is scripted for Oskar here, so nothing is sent. The lookup is recorded all the
    // same, and only that is examined.
    run({{"to", "Oskar"}, {"body", " Dinner? "}, {"context", "family"}});
    ASSERT_EQ(resolver.resolveCalls.size(), 1);
    EXPECT_EQ(resolver.resolveCalls.at(0).channel, QStringLiteral("imessage"));
    // The hint is the trimmed body alone, as an iMessage has no subject to put in front of it.
    EXPECT_EQ(resolver.resolveCalls.at(0).contextHint, QStringLiteral("Dinner?"));
    EXPECT_EQ(resolver.resolveCalls.at(0).category, MessageCategory::family);
}

TEST_F(IMessagePluginTest, ASendersFailureIsTheLineAndTheErrorAndRecordsNothing)
{
    resolver.answers.insert(QStringLiteral("Oskar"),
                            ContactResolution::resolved(person("c1", "Oskar Brandt", "+15550100")));
    // The contact resolves, so the failure comes from the sender, after the lookup and at the last
    // step.
    sender.failure = MessagesSendError::fromScriptFailure(-1743, QStringLiteral("denied"));
    // Taken from the error object, so the test follows the wording of the description instead of
    // repeating it.
    const QString description = sender.failure->description();
    EXPECT_EQ(run({{"to", "Oskar"}, {"body", "Hi"}}),
              ActionExecution::failed("_\u2717 iMessage to Oskar Brandt failed: " + description + "_", description));
    // A match is confirmed only by a successful send; a failed one must leave no trace for later
    // lookups.
    EXPECT_TRUE(resolver.confirmations.isEmpty());
}

TEST(IMessagePlugin, OnLinuxTheApplicationsPluginReportsMessagesUnavailable)
{
    test::ScopedTempDefaults defaults;
    // Made the way the application makes it, with no recording sender in between. The expected
    // result therefore holds where Messages does not exist, as on Linux.
    const std::unique_ptr<ActionPlugin> plugin = ApplicationPlugins::make(QStringLiteral("imessage"));
    ASSERT_TRUE(dynamic_cast<IMessagePlugin *>(plugin.get()));
    // A literal number needs no contact lookup, so the run gets as far as the sender. Its message
    // shows up both in the line and as the error value.
    EXPECT_EQ(
        test::waitForTask(plugin->execute({{"to", "+15550100"}, {"body", "Hi"}}, {})),
        ActionExecution::failed("_\u2717 iMessage to +15550100 failed: Messages isn't available on this computer._",
                                "Messages isn't available on this computer."));
}

TEST(IMessagePlugin, AddressTest)
{
    struct Row
    {
        const char *text;
        bool address;
    };
    // An "@" anywhere is enough, even alone. Otherwise the digits are counted and punctuation is
    // ignored: "+1 (555) 010" has 1 + 3 + 3 = 7 and passes, while "555-010" has 6 and does not.
    const Row rows[] = {
        {"a@b", true},
        {"@", true},
        {"5550100", true},
        {"+1 (555) 010", true},
        {"555-010", false},
        {"Oskar", false},
        {"Oskar 123456", false},
        // Digits of other scripts count: seven Arabic-Indic digits.
        {"\u0660\u0661\u0662\u0663\u0664\u0665\u0666", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(IMessagePlugin::isAddress(QString::fromUtf8(row.text)), row.address) << row.text;
}

} // namespace
} // namespace quillstead
