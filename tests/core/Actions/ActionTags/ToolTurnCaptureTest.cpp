#include "core/Actions/ActionTags/ToolTurnCapture.h"
#include "core/Actions/ActionTags/ToolResultFileIDs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(ToolTurnCapture, PairingRules)
{
    ToolTurnCapture capture;
    capture.recordResult(object(R"({"tool_use_id":"a","content":"early","ts_ms":5})"));
    capture.recordUse(object(R"({"tool_use_id":"b","name":"search","input":{"q":1},"ts_ms":"7"})"));
    capture.recordUse(object(R"({"tool_use_id":"a","name":"list_calendar_events"})"));
    capture.recordResult(object(R"({"tool_use_id":"b","content":[1],"is_error":"true"})"));
    capture.recordResult(object(R"({"tool_use_id":"b","content":{"x":2},"is_error":true})"));
    capture.recordUse(object(R"({"name":"no_id"})"));
    capture.recordResult(object(R"({"tool_use_id":7,"content":null})"));

    EXPECT_EQ(capture.order(), (QStringList{"a", "b", ""}));
    const QList<ToolCallRecord> records = capture.records();
    ASSERT_EQ(records.size(), 3);
    // The use replaced the record a result made: the result is lost.
    EXPECT_EQ(records[0].name, QStringLiteral("list_calendar_events"));
    EXPECT_EQ(records[0].resultJson, std::nullopt);
    EXPECT_EQ(records[1].inputJson, QByteArray(R"({"q":1})"));
    EXPECT_EQ(records[1].tsMs, std::nullopt);
    EXPECT_EQ(records[1].resultJson, QByteArray(R"({"x":2})"));
    EXPECT_TRUE(records[1].isError);
    // Events without a string id share the empty id.
    EXPECT_EQ(records[2].name, QStringLiteral("no_id"));
    EXPECT_EQ(records[2].resultJson, QByteArray("null"));
}

TEST(ToolTurnCapture, LatestByNameKeepsTheLastSeenId)
{
    ToolTurnCapture capture;
    capture.recordUse(object(R"({"tool_use_id":"1","name":"list_calendar_events"})"));
    capture.recordUse(object(R"({"tool_use_id":"2","name":"list_calendar_events"})"));
    capture.recordResult(object(R"({"tool_use_id":"1","content":"late"})"));
    EXPECT_EQ(capture.latestByName().value(QStringLiteral("list_calendar_events")).toolUseId, QStringLiteral("2"));
}

TEST(ToolCallRecord, DecodedResultTable)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> json;
        std::optional<QJsonValue> expected;
    };
    const std::vector<Case> cases = {
        {"no result", std::nullopt, std::nullopt},
        {"a bare string", QByteArray(R"("abc")"), QJsonValue(QStringLiteral("abc"))},
        {"a text block holding an object", QByteArray(R"([{"type":"text","text":"{\"a\":1}"}])"),
         QJsonValue(object(R"({"a":1})"))},
        {"a text block that is no JSON", QByteArray(R"([{"type":"text","text":"plain words"}])"),
         QJsonValue(QStringLiteral("plain words"))},
        {"an image block first", QByteArray(R"([{"type":"image"},{"type":"text","text":"1"}])"),
         QJsonValue(QJsonArray{object(R"({"type":"image"})"), object(R"({"type":"text","text":"1"})")})},
        {"an empty array", QByteArray("[]"), QJsonValue(QJsonArray{})},
        {"an array of numbers", QByteArray("[1]"), QJsonValue(QJsonArray{1})},
        {"not JSON", QByteArray("{"), std::nullopt},
    };
    for (const Case &c : cases) {
        ToolCallRecord record;
        record.resultJson = c.json;
        EXPECT_EQ(record.decodedResult(), c.expected) << c.name;
    }
}

TEST(ToolResultFileIDs, ExtractTable)
{
    struct Case
    {
        const char *name;
        std::optional<QJsonValue> content;
        QStringList expected;
    };
    const auto blocks = [](const char *json) { return QJsonValue(QJsonDocument::fromJson(QByteArray(json)).array()); };
    const std::vector<Case> cases = {
        {"a text block and an image block",
         blocks(R"([{"type":"text","text":"{\"quillstead_generated_files\":[\"f1\"]}"},{"type":"image"}])"),
         {"f1"}},
        {"prose around an object; empty ids left out",
         QJsonValue(QStringLiteral(R"(Made it: {"quillstead_generated_images": ["i1", ""]} enjoy)")),
         {"i1"}},
        {"images before files",
         QJsonValue(QStringLiteral(R"({"quillstead_generated_files":["f"],"quillstead_generated_images":["i"]})")),
         {"i", "f"}},
        {"a value that is not a list of texts",
         QJsonValue(QStringLiteral(R"({"quillstead_generated_files":[1]})")),
         {}},
        {"hostile ids are dropped",
         QJsonValue(QStringLiteral(R"({"quillstead_generated_files":["../x","ok",".","..","a\\b","c/d"]})")),
         {"ok"}},
        {"a single object block",
         QJsonValue(object(R"({"type":"text","text":"{\"quillstead_generated_files\":[\"f\"]}"})")),
         {"f"}},
        {"a number", QJsonValue(3), {}},
        {"nothing", std::nullopt, {}},
        {"no closing brace", QJsonValue(QStringLiteral(R"({"quillstead_generated_files":["f"])")), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolResultFileIDs::extract(c.content), c.expected) << c.name;
}
