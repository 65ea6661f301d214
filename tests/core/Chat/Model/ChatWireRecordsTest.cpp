/*
 * Decodes short JSON answers into MessageWire and SessionWire and checks which are accepted and
 * which are refused. Both tests walk a table whose rows pair a literal JSON text with the outcome
 * it must have; message rows also carry the status and attachment ids expected after decoding.
 * decodedOrNone turns a refusal into an empty optional, so either outcome is compared as one
 * boolean.
 */
#include "core/Chat/Model/ChatWireRecords.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Only a DecodingError counts as a refusal. An exception of an unrelated type leaves the helper
// and fails the test instead of passing for a refused row.
template <typename T>
std::optional<T> decodedOrNone(const char *json)
{
    try {
        return JsonDecoder::plain().decode<T>(QByteArray(json));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// Every answer the sync or the sessions client read before reads with the one record; what neither read stays
// refused.
TEST(ChatWireRecords, AMessageReadsAsEitherReaderReadIt)
{
    struct Row
    {
        const char *name;
        const char *json;
        bool decodes;
        // The default expects no status, so a row that leaves it out still checks that the field
        // decodes as absent. Refused rows do not use it.
        std::optional<QString> status = std::nullopt;
        // No list and an empty list are different results: a missing key must give nullopt, while
        // "attachment_ids":[] must give an optional that holds an empty list.
        std::optional<QStringList> attachmentIds = std::nullopt;
    };
    const std::vector<Row> rows = {
        {"the sync's form: sealed body, a skill, no attachment ids",
         R"({"id":"m","session_id":"s","role":"user","status":"sent","created_at":"x","body_ciphertext":"c","used_skill":"k"})",
         true, "sent"},
        {"the sessions client's form: attachment ids, no status",
         R"({"id":"m","session_id":"s","role":"user","created_at":"x","attachment_ids":["f"]})", true, std::nullopt,
         QStringList{"f"}},
        {"a null status reads as none",
         R"({"id":"m","session_id":"s","role":"user","status":null,"created_at":"x","attachment_ids":[]})", true,
         std::nullopt, QStringList()},
        {"an upload as the stand-in keeps it",
         R"({"id":"m","session_id":"s","role":"user","body_plaintext":"b","status":"sent","created_at":"x","attachment_ids":[],"kind":"draft"})",
         true, "sent", QStringList()},
        {"neither status nor attachment ids", R"({"id":"m","session_id":"s","role":"user","created_at":"x"})", true},
        {"no id", R"({"session_id":"s","role":"user","status":"sent","created_at":"x"})", false},
        {"no session id", R"({"id":"m","role":"user","status":"sent","created_at":"x"})", false},
        {"no role", R"({"id":"m","session_id":"s","status":"sent","created_at":"x"})", false},
        {"no creation date", R"({"id":"m","session_id":"s","role":"user","status":"sent"})", false},
        {"a number for a status", R"({"id":"m","session_id":"s","role":"user","status":1,"created_at":"x"})", false},
        {"attachment ids as text", R"({"id":"m","session_id":"s","role":"user","created_at":"x","attachment_ids":"f"})",
         false},
        {"a null attachment id",
         R"({"id":"m","session_id":"s","role":"user","created_at":"x","attachment_ids":[null]})", false},
    };
    for (const Row &row : rows) {
        const std::optional<MessageWire> wire = decodedOrNone<MessageWire>(row.json);
        // A wrong outcome ends the test at this row and leaves the later rows unchecked, unlike
        // the session table, which uses EXPECT_EQ and runs on.
        ASSERT_EQ(wire.has_value(), row.decodes) << row.name;
        // A refused row has no record, and the comparisons below would dereference an empty
        // optional.
        if (!wire)
            continue;
        EXPECT_EQ(wire->status, row.status) << row.name;
        EXPECT_EQ(wire->attachment_ids, row.attachmentIds) << row.name;
    }
}

TEST(ChatWireRecords, ASessionReadsAsEitherReaderReadIt)
{
    struct Row
    {
        const char *name;
        const char *json;
        bool decodes;
    };
    // Titles, channel and status may be missing, and status may be null, but a number for it is
    // refused. Only acceptance is compared; the values inside a decoded SessionWire are not looked
    // at.
    const std::vector<Row> rows = {
        {"a sealed title only", R"({"id":"s","title_ciphertext":"c","created_at":"x","updated_at":"y"})", true},
        {"a plain title, channel and status",
         R"({"id":"s","title_plaintext":"T","created_at":"x","updated_at":"y","channel":"log","status":"closed"})",
         true},
        {"no title at all", R"({"id":"s","created_at":"x","updated_at":"y","status":null})", true},
        {"no id", R"({"title_plaintext":"T","created_at":"x","updated_at":"y"})", false},
        {"no update date", R"({"id":"s","title_plaintext":"T","created_at":"x"})", false},
        {"a number for a status", R"({"id":"s","created_at":"x","updated_at":"y","status":2})", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(decodedOrNone<SessionWire>(row.json).has_value(), row.decodes) << row.name;
}

} // namespace
