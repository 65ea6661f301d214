/*
 * Runs PluginDispatch against scripted plugins that record their calls, to check which plugin a
 * thread channel reaches, what fields it gets and how its answer is turned into a result. The call
 * log is a shared list: the plugins append to it and the test reads it after the send has
 * finished. The email-shape rule is tested on its own as well, because it decides whether a Slack
 * handle may be used as recipient. Channels with no sending plugin must return a refusal text.
 */
#include "core/Actions/Plugins/PluginDispatch.h"
#include "tests/support/ScriptedActionPlugin.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

TEST(PluginDispatch, EachChannelReachesItsPluginWithTheRightRecipient)
{
    struct Row
    {
        const char *name;
        ThreadChannel channel;
        std::optional<QString> handle;
        // Null and empty count alike: the sms row passes an empty string and still expects no
        // "context" field.
        std::optional<QString> context;
        QString tag;
        TagFields fields;
    };
    const QString body = QStringLiteral("Hi");
    const Row rows[] = {
        {"slack member id",
         ThreadChannel::slack,
         QStringLiteral("U1"),
         QStringLiteral("ctx"),
         QStringLiteral("slack"),
         {{"to", "U1"}, {"body", body}, {"context", "ctx"}}},
        {"slack never gets an address",
         ThreadChannel::slack,
         QStringLiteral("mia@x.com"),
         std::nullopt,
         QStringLiteral("slack"),
         {{"to", "Mia"}, {"body", body}}},
        {"slack handle starting with @ is no address",
         ThreadChannel::slack,
         QStringLiteral("@mia.x"),
         std::nullopt,
         QStringLiteral("slack"),
         {{"to", "@mia.x"}, {"body", body}}},
        {"slack handle without a dot after @",
         ThreadChannel::slack,
         QStringLiteral("mia@team"),
         std::nullopt,
         QStringLiteral("slack"),
         {{"to", "mia@team"}, {"body", body}}},
        {"slack handle with a space after @",
         ThreadChannel::slack,
         QStringLiteral("mia@x .com"),
         std::nullopt,
         QStringLiteral("slack"),
         {{"to", "mia@x .com"}, {"body", body}}},
        {"an address handle elsewhere is used",
         ThreadChannel::imessage,
         QStringLiteral("mia@x.com"),
         std::nullopt,
         QStringLiteral("imessage"),
         {{"to", "mia@x.com"}, {"body", body}}},
        {"sms goes through the messages plugin",
         ThreadChannel::sms,
         QStringLiteral("+15550100"),
         QString(),
         QStringLiteral("imessage"),
         {{"to", "+15550100"}, {"body", body}}},
        {"imessage without a handle",
         ThreadChannel::imessage,
         std::nullopt,
         std::nullopt,
         QStringLiteral("imessage"),
         {{"to", "Mia"}, {"body", body}}},
        {"email with an address",
         ThreadChannel::email,
         QStringLiteral("mia@x.com"),
         std::nullopt,
         QStringLiteral("gmail"),
         {{"to", "mia@x.com"}, {"body", body}}},
        {"outlook with an empty handle",
         ThreadChannel::outlook,
         QString(),
         std::nullopt,
         QStringLiteral("outlook"),
         {{"to", "Mia"}, {"body", body}}},
        {"teams",
         ThreadChannel::teams,
         std::nullopt,
         std::nullopt,
         QStringLiteral("teams"),
         {{"to", "Mia"}, {"body", body}}},
    };
    for (const Row &row : rows) {
        // Each row gets its own log, so the count of one below cannot include calls from earlier
        // rows.
        const PluginCallLog calls = std::make_shared<QList<PluginCall>>();
        // The "ts" entry in the answer's data is expected back as the last member of the result,
        // "1.2" here.
        const ActionExecution answer{true, QStringLiteral("ok"), {{QStringLiteral("ts"), QStringLiteral("1.2")}}};
        // Only the expected tag has a scripted answer, so a send routed elsewhere cannot obtain
        // this result.
        const PluginDispatch dispatch(scriptedPlugins({{row.tag, answer}}, calls));
        const PluginDispatch::Result result
            = waitForTask(dispatch.send(row.channel, QStringLiteral("Mia"), row.handle, body, row.context));
        EXPECT_EQ(result, (PluginDispatch::Result{true, QStringLiteral("ok"), std::nullopt, QStringLiteral("1.2")}))
            << row.name;
        // This one has to be an ASSERT: at(0) on an empty list is out of range, so the test must
        // stop before the lines below.
        ASSERT_EQ(calls->size(), 1) << row.name;
        EXPECT_EQ(calls->at(0).tag, row.tag) << row.name;
        EXPECT_EQ(calls->at(0).fields, row.fields) << row.name;
    }
}

TEST(PluginDispatch, TheEmailShape)
{
    const std::pair<const char *, bool> rows[] = {
        {"mia@x.com", true}, {"a@b.c", true}, {"@x.com", false},      {"mia@x", false},     {"mia@x .com", false},
        {"mia", false},      {"", false},     {"mia@x.com\t", false}, {"mi a@x.com", true}, {"m@@x.com", true},
    };
    for (const auto &[text, expected] : rows)
        EXPECT_EQ(PluginDispatch::looksLikeEmail(QString::fromUtf8(text)), expected) << text;
}

TEST(PluginDispatch, ChannelsWithoutASendingPluginAreRefused)
{
    // With no plugin scripted, the refusal has to come from the dispatcher itself. It arrives as
    // an ordinary result with success false and a text to display, not as an exception.
    const PluginCallLog calls = std::make_shared<QList<PluginCall>>();
    const PluginDispatch dispatch(scriptedPlugins({}, calls));
    for (const auto &[channel, text] : {std::pair{ThreadChannel::assistant, "_Assistant sending isn't supported yet_"},
                                        std::pair{ThreadChannel::notion, "_Notion sending isn't supported yet_"},
                                        std::pair{ThreadChannel::linear, "_Linear sending isn't supported yet_"},
                                        std::pair{ThreadChannel::project, "_Project sending isn't supported yet_"}}) {
        EXPECT_EQ(waitForTask(
                      dispatch.send(channel, QStringLiteral("Mia"), std::nullopt, QStringLiteral("Hi"), std::nullopt)),
                  (PluginDispatch::Result{false, QString::fromUtf8(text), std::nullopt, std::nullopt}));
    }
    EXPECT_TRUE(calls->isEmpty());
}

} // namespace
