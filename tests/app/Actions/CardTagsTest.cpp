// Tags whose cards the chat carries out itself (a pasted key, an approved write, a saved login, a
// batch of decisions): the application's maker serves them with a plugin that teaches the tag and
// proposes, and whose immediate execution refuses.

#include "app/Actions/ApplicationPlugins.h"
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Actions/ActionTags/TagProposalParser.h"
#include "core/Actions/Plugins/ActionPluginFactory.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Checks for four tags that the maker returns the right plugin, that it can propose, and that its
// direct execution refuses with a fixed text.
TEST(CardTags, TheMakerServesEachAndItsExecutionRefuses)
{
    struct Row
    {
        QString tag;
        QString error;
    };
    // The refusals are worded differently from plugin to plugin and are compared exactly, so
    // changing one means changing its row here.
    const Row rows[] = {
        {"connect_integration", "connect_integration uses propose path"},
        {"integration_write", "integration_write uses propose/apply path"},
        {"vault_request", "vault_request plugin uses propose/apply path"},
        {"approval", "approval uses the propose/apply path"},
    };
    for (const Row &row : rows) {
        const std::unique_ptr<ActionPlugin> plugin = ApplicationPlugins::make(row.tag);
        ASSERT_TRUE(plugin) << qPrintable(row.tag);
        EXPECT_EQ(plugin->tagName(), row.tag);
        // The plugin has to teach the very fragment the shared prompt table holds for its tag. The
        // next check is needed because two empty fragments would also be equal.
        EXPECT_EQ(plugin->systemPromptFragment(), ActionTagPrompt::fragment(row.tag)) << qPrintable(row.tag);
        EXPECT_FALSE(plugin->systemPromptFragment().isEmpty()) << qPrintable(row.tag);
        // Since execution refuses, a plugin that could not propose would leave its tag with no way
        // to be carried out.
        EXPECT_TRUE(dynamic_cast<ProposingPlugin *>(plugin.get())) << qPrintable(row.tag);
        // Run once without fields and once with some, to show that the refusal does not depend on
        // what the tag contains.
        for (const TagFields &fields : {TagFields{}, TagFields{{"site", "x.example"}, {"connection", "c"}}})
            EXPECT_EQ(test::waitForTask(plugin->execute(fields, {})), ActionExecution::failed(QString(), row.error))
                << qPrintable(row.tag);
    }
}

// The kind table names the tags; the maker must answer each with a plugin that proposes and
// teaches the tag, or the proposal pass silently leaves the tag in the reply and the model never
// learns it. Only the reply picker has the core builder.
TEST(CardTags, EveryProposalTagOfTheKindTableHasAProposingPlugin)
{
    for (const QString &tag : CardKindTable::proposalTags()) {
        // Done before the picker is skipped, so every tag is covered: the parser must recognise
        // its closing form, for example </vault_request>.
        EXPECT_TRUE(TagProposalParser::containsClosingTrigger(QStringLiteral("</") + tag + u'>')) << qPrintable(tag);
        if (tag == CardKind<ReplyTargetPickerPayload>::tag())
            continue;
        const std::unique_ptr<ActionPlugin> plugin = ApplicationPlugins::make(tag);
        ASSERT_TRUE(plugin) << qPrintable(tag);
        EXPECT_EQ(plugin->tagName(), tag);
        EXPECT_TRUE(dynamic_cast<ProposingPlugin *>(plugin.get())) << qPrintable(tag);
        EXPECT_FALSE(plugin->systemPromptFragment().isEmpty()) << qPrintable(tag);
        // The registry keeps its own list of tags, so a tag known to the maker alone is not
        // enough; a new one has to be in both.
        EXPECT_TRUE(ActionPluginFactory::registryTags().contains(tag)) << qPrintable(tag);
    }
}

// Follows the fields of an integration_write tag into a pending payload, or into one shared
// refusal when the connection, write method or path is missing.
TEST(CardTags, IntegrationWriteProposals)
{
    const QString refused = QStringLiteral("(integration write needs connection, a write method, and a path)");
    struct Row
    {
        const char *name;
        TagFields fields;
        std::optional<IntegrationWritePayload> payload; // none: refused
    };
    // Builds the expected payload with the connection fixed to notion and the status pending. The
    // connection name is last and defaults to none, so only the row about it has to pass one.
    const auto write = [](QString method, QString path, QString summary, std::optional<QString> body,
                          std::optional<QString> name = std::nullopt) {
        return IntegrationWritePayload(QStringLiteral("notion"), std::move(name), std::move(method), std::move(path),
                                       std::move(summary), std::move(body), ProposalStatus::pending, std::nullopt,
                                       std::nullopt);
    };
    // Values are trimmed and the method is put in upper case. Without a summary, one is made from
    // method and path: post and /v1/pages give POST /v1/pages. A blank body becomes none, but a
    // blank connection name becomes an empty string, so the two are not handled alike. A body is
    // not required to be JSON, and a path may be a full URL.
    const Row rows[] = {
        {"lower-case method, no summary",
         {{"connection", " notion "}, {"method", "post"}, {"path", " /v1/pages "}},
         write("POST", "/v1/pages", "POST /v1/pages", std::nullopt)},
        {"GET is no write", {{"connection", "notion"}, {"method", "GET"}, {"path", "/v1/pages"}}, std::nullopt},
        {"no connection", {{"method", "PUT"}, {"path", "/v1/pages"}}, std::nullopt},
        {"blank path", {{"connection", "notion"}, {"method", "PUT"}, {"path", "  "}}, std::nullopt},
        {"blank body is none, summary kept",
         {{"connection", "notion"}, {"method", "PATCH"}, {"path", "/v1/p"}, {"summary", " Rename "}, {"body", " \n "}},
         write("PATCH", "/v1/p", "Rename", std::nullopt)},
        {"body that is no JSON stays text",
         {{"connection", "notion"},
          {"method", "DELETE"},
          {"path", "https://api.notion.example/v1/p"},
          {"body", " {oops "}},
         write("DELETE", "https://api.notion.example/v1/p", "DELETE https://api.notion.example/v1/p", "{oops")},
        {"empty connection name stays empty",
         {{"connection", "notion"}, {"method", "POST"}, {"path", "/v1/p"}, {"connection_name", " "}},
         write("POST", "/v1/p", "POST /v1/p", std::nullopt, QString())},
    };
    const std::unique_ptr<ActionPlugin> made = ApplicationPlugins::make(QStringLiteral("integration_write"));
    // A borrowed view of the same object; made keeps ownership and has to outlive the loop.
    auto *plugin = dynamic_cast<ProposingPlugin *>(made.get());
    ASSERT_TRUE(plugin);
    for (const Row &row : rows) {
        // Yields either a payload or the refusal text; a refused tag is an ordinary result here,
        // not an exception.
        const std::variant<ChatPayload, QString> proposed = test::waitForTask(plugin->proposePayload(row.fields));
        if (!row.payload) {
            // If a payload came back where a refusal was due, this compares an empty string with
            // the refusal. The row then fails with its name, and nothing is read from the wrong
            // alternative.
            EXPECT_EQ(std::get_if<QString>(&proposed) ? *std::get_if<QString>(&proposed) : QString(), refused)
                << row.name;
            continue;
        }
        // Two steps are needed because a ChatPayload is itself a variant: first that the tag was
        // accepted, then that it became an integration write and no other card.
        const ChatPayload *payload = std::get_if<ChatPayload>(&proposed);
        ASSERT_TRUE(payload) << row.name;
        const auto *written = std::get_if<IntegrationWritePayload>(payload);
        ASSERT_TRUE(written) << row.name;
        // Compares whole payloads, so a field the row does not mention, such as the status, is
        // checked as well.
        EXPECT_EQ(*written, *row.payload) << row.name;
    }
}

} // namespace
