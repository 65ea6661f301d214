/*
 * Runs MessagePlugin with scripted channel plugins and a scripted contact resolver, to check which
 * channel a message takes and what is remembered afterwards. A recipient is resolved to a contact,
 * the contact's addresses, the context word and the last used channel pick one channel, and that
 * channel's answer comes back unchanged. run() builds a new plugin each time, so state that lasts
 * between runs sits in the shared call log and resolver, which loops over rows must clear.
 */
#include "app/Actions/MessagePlugin.h"
#include "core/Actions/Plugins/MessageRoutePolicy.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedActionPlugin.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::ScriptedContactResolver;

const ActionExecution sent{true, QStringLiteral("_\u2713 iMessage sent to Marlo_"), {{"recipient", "Marlo"}}};
// Slack and Gmail refuse to send through execute(), and the tests expect these exact answers to
// come through MessagePlugin.
const ActionExecution slackRefusal = ActionExecution::failed({}, "slack plugin uses propose/apply path");
const ActionExecution gmailRefusal = ActionExecution::failed({}, "gmail plugin uses propose/apply path");

// A contact with just the addresses asked for. With all three false it still resolves, but no
// channel can reach it.
ResolvedContact marlo(bool imessage, bool slack, bool gmail)
{
    ResolvedContact contact
        = ScriptedContactResolver::contact("c1", "Marlo", gmail ? std::optional<QString>("m@x.com") : std::nullopt);
    if (imessage)
        contact.imessageAddress = QStringLiteral("+15550100");
    if (slack)
        contact.slackUserId = QStringLiteral("U0123ABCD");
    return contact;
}

class MessagePluginTest : public ::testing::Test
{
protected:
    // Only iMessage's answer can be varied; Slack and Gmail give their refusals in every run.
    ActionExecution run(TagFields fields, ActionExecution imessageAnswer = sent)
    {
        MessagePlugin plugin(
            test::scriptedPlugins({{"imessage", imessageAnswer}, {"slack", slackRefusal}, {"gmail", gmailRefusal}},
                                  calls),
            resolver);
        return test::waitForTask(plugin.execute(std::move(fields), {}));
    }

    // Shared with the scripted plugins, which append to it while the test reads the same list.
    test::PluginCallLog calls = std::make_shared<QList<test::PluginCall>>();
    ScriptedContactResolver resolver;
};

TEST_F(MessagePluginTest, FailuresBeforeAnyChannel)
{
    // Five names, so the test can tell the names shown from the count: the line stops at three,
    // while candidates says 5.
    QList<ResolvedContact> five;
    for (const char *name : {"Ann A", "Ann B", "Ann C", "Ann D", "Ann E"})
        five.append(ScriptedContactResolver::contact(name, name));
    resolver.answers.insert("Ann", ContactResolution::needsDisambiguation(five));
    resolver.answers.insert("Marlo", ContactResolution::resolved(marlo(false, false, false)));
    struct Row
    {
        const char *name;
        TagFields fields;
        ActionExecution expected;
        // How many lookups the row may cost. Blank fields must be caught before the resolver is
        // asked, hence 0 for the first row.
        int resolves;
    };
    const Row rows[] = {
        {"blank recipient",
         {{"to", "  "}, {"body", "Hi"}},
         ActionExecution::failed("_\u2717 Message failed: missing recipient or body_", "missing_fields"),
         0},
        {"nobody",
         {{"to", "Zed"}, {"body", "Hi"}},
         ActionExecution::failed("_\u2717 Couldn't find Zed in your contacts_", "not_found"),
         1},
        {"five namesakes",
         {{"to", "Ann"}, {"body", "Hi"}},
         {false,
          "_\u26A0 Multiple matches for Ann: Ann A, Ann B, Ann C. Be more specific._",
          {{"error", "ambiguous"}, {"candidates", "5"}}},
         1},
        {"no address at all",
         {{"to", "Marlo"}, {"body", "Hi"}},
         ActionExecution::failed("_\u2717 No way to reach Marlo \u2014 add a phone, email, or Slack account_",
                                 "no_channel"),
         1},
    };
    for (const Row &row : rows) {
        // The resolver serves all the rows. Without this the third row would count 2 lookups, its
        // own and the one for Zed.
        resolver.resolveCalls.clear();
        EXPECT_EQ(run(row.fields), row.expected) << row.name;
        EXPECT_EQ(resolver.resolveCalls.size(), row.resolves) << row.name;
    }
    // Checked once after the loop, since the log is never cleared: no row reached a channel or
    // confirmed a contact.
    EXPECT_TRUE(calls->isEmpty());
    EXPECT_TRUE(resolver.confirmations.isEmpty());
}

TEST_F(MessagePluginTest, ResolvesAcrossChannelsWithTheBodyAndCategory)
{
    // Marlo has no scripted answer here, so the run ends as not found, like Zed above. Only the
    // lookup matters: the name and body arrive trimmed, the body serves as the hint, and "Work" is
    // matched despite its capital.
    run({{"to", " Marlo "}, {"body", " Hi "}, {"context", "Work"}});
    ASSERT_EQ(resolver.resolveCalls.size(), 1);
    EXPECT_EQ(resolver.resolveCalls.at(0).query, QStringLiteral("Marlo"));
    EXPECT_EQ(resolver.resolveCalls.at(0).channel, QStringLiteral("any"));
    EXPECT_EQ(resolver.resolveCalls.at(0).contextHint, QStringLiteral("Hi"));
    EXPECT_EQ(resolver.resolveCalls.at(0).category, MessageCategory::work);
}

TEST_F(MessagePluginTest, ASuccessfulSendTeachesTheResolverTheChannel)
{
    // All three addresses are present and nothing is remembered yet, so iMessage is the choice
    // without a category or a preference.
    resolver.answers.insert("Marlo", ContactResolution::resolved(marlo(true, true, true)));
    EXPECT_EQ(run({{"to", "Marlo"}, {"body", "Dinner?"}, {"context", "office"}}), sent);
    ASSERT_EQ(calls->size(), 1);
    EXPECT_EQ(calls->at(0).tag, QStringLiteral("imessage"));
    // An unknown context word gives no category and passes no context on.
    EXPECT_EQ(calls->at(0).fields, (TagFields{{"to", "+15550100"}, {"body", "Dinner?"}}));
    // The name as typed is tied to the contact's id, and the channel is stored as the last used
    // one, which later messages without a category follow.
    EXPECT_EQ(resolver.confirmations, (QList<ScriptedContactResolver::Recorded>{{"Marlo", "imessage", "c1"}}));
    EXPECT_EQ(resolver.preference("c1", MessageRoutePolicy::lastUsedChannelKey), QStringLiteral("imessage"));
}

TEST_F(MessagePluginTest, RefusalsAndFailedSendsPassThroughAndRecordNothing)
{
    resolver.answers.insert("Marlo", ContactResolution::resolved(marlo(true, true, true)));
    // A remembered channel that differs from what two of the rows expect, so a category must be
    // seen to override it.
    resolver.preferences["c1"][MessageRoutePolicy::lastUsedChannelKey] = QStringLiteral("gmail");
    struct Row
    {
        const char *name;
        QString context;
        ActionExecution expected;
        QString tag;
    };
    // Given to every row, but only the personal one reaches iMessage and gets it back.
    const ActionExecution failedSend = ActionExecution::failed("_\u2717 iMessage to Marlo failed: no_", "no");
    const Row rows[] = {
        {"work goes to Slack", "work", slackRefusal, "slack"},
        {"unknown follows the last channel", "unknown", gmailRefusal, "gmail"},
        {"personal send fails", "personal", failedSend, "imessage"},
    };
    // "work" goes to Slack and "personal" to iMessage although Gmail was used last; "unknown"
    // gives no category and so falls back to Gmail.
    for (const Row &row : rows) {
        calls->clear();
        EXPECT_EQ(run({{"to", "Marlo"}, {"body", "Hi"}, {"context", row.context}}, failedSend), row.expected)
            << row.name;
        ASSERT_EQ(calls->size(), 1) << row.name;
        EXPECT_EQ(calls->at(0).tag, row.tag) << row.name;
    }
    EXPECT_TRUE(resolver.confirmations.isEmpty());
    // Still the seeded value: neither the refusals nor the failed iMessage send may change what is
    // remembered.
    EXPECT_EQ(resolver.preference("c1", MessageRoutePolicy::lastUsedChannelKey), QStringLiteral("gmail"));
}

} // namespace
} // namespace quillstead
