/*
 * Drives the plugin's execute() with hand-built tag fields and compares three effects of each
 * call: the returned ActionExecution, the preferences that end up in the scripted resolver, and
 * the triples handed to a mirror callback. The fixture scripts one name with a single match and
 * one with several, then builds the plugin from that resolver and the callback. The callback is a
 * free function, so its records go to a file-level list that SetUp empties before each test.
 */
#include "app/Actions/RememberPlugin.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using test::ScriptedContactResolver;

namespace {

struct Mirrored
{
    QString contactId;
    QString key;
    QString value;
    // Defaulted equality lets a test compare whole lists, so a missing, extra or reordered mirror
    // call fails the comparison.
    bool operator==(const Mirrored &) const = default;
};

QList<Mirrored> g_mirrored;

// The arguments arrive by value, so the coroutine holds its own strings. With nothing to await,
// co_return is what makes it a coroutine.
QCoro::Task<void> recordMirror(QString contactId, QString key, QString value)
{
    g_mirrored.append({contactId, key, value});
    co_return;
}

class RememberPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_mirrored.clear();
        resolver.answers.insert("Renko",
                                ContactResolution::resolved(ScriptedContactResolver::contact("c-renko", "Renko Ise")));
        // Four candidates are scripted because the refusal names three; with three or fewer the
        // cut would not show.
        resolver.answers.insert(
            "Sam",
            ContactResolution::needsDisambiguation(
                {ScriptedContactResolver::contact("1", "Sam A"), ScriptedContactResolver::contact("2", "Sam B"),
                 ScriptedContactResolver::contact("3", "Sam C"), ScriptedContactResolver::contact("4", "Sam D")}));
    }
    ActionExecution run(TagFields fields) { return test::waitForTask(plugin.execute(std::move(fields), {})); }

    // Must stay above the plugin, which is constructed from it.
    ScriptedContactResolver resolver;
    RememberPlugin plugin{resolver, &recordMirror};
};

TEST_F(RememberPluginTest, RefusalsComeInTheirOrderBeforeAnyLookup)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        ActionExecution expected;
    };
    // The first row breaks two rules at once, an unknown key and a blank value, and expects
    // missing_fields: that check comes before the key check. The third row shows that the key is
    // trimmed and lower-cased before it is quoted.
    const std::vector<Row> rows{
        {"an unknown key and no value",
         {{"contact", "Renko"}, {"key", "birthday"}, {"value", " "}},
         ActionExecution::failed("_\u2717 Remember failed: missing contact, key, or value_", "missing_fields")},
        {"no contact",
         {{"key", "role"}, {"value", "x"}},
         ActionExecution::failed("_\u2717 Remember failed: missing contact, key, or value_", "missing_fields")},
        {"an unknown key",
         {{"contact", "Renko"}, {"key", " Birthday "}, {"value", "May"}},
         ActionExecution::failed("_\u2717 Don't know how to remember 'birthday'_", "unknown_key")},
        {"email is no channel",
         {{"contact", "Renko"}, {"key", "preferred_channel"}, {"value", "email"}},
         ActionExecution::failed("_\u2717 Preferred channel must be imessage / slack / gmail_", "invalid_value")},
        {"a category outside the four",
         {{"contact", "Renko"}, {"key", "category"}, {"value", "friend"}},
         ActionExecution::failed("_\u2717 Category must be work / personal / family / unknown_", "invalid_value")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(run(row.fields), row.expected) << row.name;
    // Renko would resolve, so an empty call list proves that the refusals come before the lookup.
    EXPECT_TRUE(resolver.resolveCalls.isEmpty());
    EXPECT_TRUE(resolver.preferences.isEmpty());
    EXPECT_TRUE(g_mirrored.isEmpty());
}

TEST_F(RememberPluginTest, AFactIsStoredAndMirroredLowerCased)
{
    EXPECT_EQ(run({{"contact", " Renko "}, {"key", "Preferred_Channel"}, {"value", "Slack"}}),
              (ActionExecution{true,
                               "_\u2713 Remembered: Renko Ise \u2192 preferred_channel = slack_",
                               {{"contact", "c-renko"}, {"key", "preferred_channel"}}}));
    EXPECT_EQ(run({{"contact", "Renko"}, {"key", "role"}, {"value", "My Team Lead"}}).resultLine,
              QStringLiteral("_\u2713 Remembered: Renko Ise \u2192 role = my team lead_"));
    EXPECT_EQ(run({{"contact", "Renko"}, {"key", "nickname"}, {"value", "The Boss"}}).success, true);
    EXPECT_EQ(
        resolver.preferences.value("c-renko"),
        (QHash<QString, QString>{{"preferred_channel", "slack"}, {"role", "my team lead"}, {"nickname", "the boss"}}));
    EXPECT_EQ(g_mirrored,
              (QList<Mirrored>{{"c-renko", "preferred_channel", "slack"},
                               {"c-renko", "role", "my team lead"},
                               {"c-renko", "nickname", "the boss"}}));
    ASSERT_EQ(resolver.resolveCalls.size(), 3);
    EXPECT_EQ(resolver.resolveCalls[1].channel, QStringLiteral("any"));
    // The hint keeps the value's capitals, while the stored and mirrored value is lower-cased.
    EXPECT_EQ(resolver.resolveCalls[1].contextHint, QStringLiteral("remember preference role=My Team Lead"));
    EXPECT_EQ(resolver.resolveCalls[1].category, std::nullopt);
}

TEST_F(RememberPluginTest, NobodyOrSeveralStoreNothing)
{
    // The key and value are valid here, so the refusal can come only from the lookup.
    EXPECT_EQ(run({{"contact", "Sam"}, {"key", "category"}, {"value", "Work"}}),
              ActionExecution::failed("_\u26a0 Which Sam? Sam A, Sam B, Sam C_", "ambiguous"));
    EXPECT_EQ(run({{"contact", "Ola"}, {"key", "category"}, {"value", "work"}}),
              ActionExecution::failed("_\u2717 Couldn't find Ola to remember about_", "not_found"));
    EXPECT_TRUE(resolver.preferences.isEmpty());
    EXPECT_TRUE(g_mirrored.isEmpty());
}

} // namespace
