/*
 * Tests the conversion between JSON records and the chat model in both directions, without a
 * network. On the way in, a valid base record is patched, decoded into a wire struct and handed to
 * SyncWire with an optional key, which gives either a model value or a WireRefusal. Whole answers
 * are decoded from text, where a wrong shape throws and a refused record merely drops out of the
 * list. On the way out, request bodies are compared key by key and then fed back through the
 * decoder. The tables name their rows, and the name is printed with a failed check, so a failure
 * points at its case.
 */
#include "core/Chat/Store/SyncWire.h"

#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Two different keys of 32 bytes each. What is sealed under one must not open under the other,
// which the rows for a foreign key rely on.
const QByteArray accountKey(32, 'k');
const QByteArray otherKey(32, 'o');

// The key a table row converts with. A row names it here and keyFor turns it into the optional
// that SyncWire takes, where nullopt stands for having no key at all.
enum class Key { none, account, other };

std::optional<QByteArray> keyFor(Key key)
{
    switch (key) {
    case Key::none:
        return std::nullopt;
    case Key::account:
        return accountKey;
    case Key::other:
        return otherKey;
    }
    // The switch returns for each enumerator, so this is reached only by a value outside them.
    // Without it such a value would run off the end of the function, which is undefined behaviour.
    return std::nullopt;
}

// Standard alphabet with padding, which is the form the conversion accepts. The output is pure
// ASCII, so going through Latin-1 loses nothing.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Builds the value of a ciphertext field: seal first, then Base64 over the sealed bytes. The
// default key is the one Key::account hands to the conversion, so such a row opens unless it asks
// for another key.
QString sealedText(const QByteArray &plaintext, const QByteArray &key = accountKey)
{
    return base64(ChatCrypto::seal(plaintext, key));
}

// Flips the lowest bit of the middle byte after sealing. XOR is certain to change the byte,
// whereas writing a fixed value could happen to match it. Length and Base64 stay valid, so the row
// gets past the encoding checks and can fail only when the seal is opened.
QString damaged(const QByteArray &plaintext)
{
    QByteArray sealed = ChatCrypto::seal(plaintext, accountKey);
    sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x01);
    return base64(sealed);
}

// The base record with the patch's keys set over it; a null in the patch removes the key (null
// reads as absent).
QJsonObject patched(QJsonObject base, const QJsonObject &patch)
{
    // The base arrives by value, so the shared constants stay as they are. insert replaces a key
    // that is already there, and it stores a null as a null: only an undefined value would make Qt
    // take the key out. The rows therefore depend on the decoder reading null as absent.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Goes only as far as the typed wire struct, whose dates, roles and ciphertexts are still plain
// text. Whether that text is acceptable is decided later by SyncWire, so a bad date shows up as a
// refusal and not as a decoding error.
template <typename T>
T decoded(const QJsonObject &object)
{
    return JsonDecoder::plain().decodeValue<T>(object);
}

// A record that converts without a key because its title is plain, so a row about dates, channel
// or status can pass Key::none. The two times differ by a minute, which makes a mix-up of the
// fields visible.
const QJsonObject sessionBase{{"id", "s1"},
                              {"title_plaintext", "Trip"},
                              {"created_at", "2025-03-01T09:30:00.000Z"},
                              {"updated_at", "2025-03-01T09:31:00.000Z"}};

// The created_at instant of both base records. Expected times are derived from it, for example 60
// seconds more for the session's updated_at.
const QDateTime at0930(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);

// A non-empty plain title wins, and then neither the ciphertext nor the key matters. Otherwise the
// ciphertext is opened, and the refusal tells how far that got: no ciphertext, no key or bad
// Base64 is encoding, bytes that do not open are sealBroken, and opened bytes that are not text
// are notUtf8. An empty title is refused when plain but accepted when it was sealed.
TEST(SyncWireSession, ConvertsByTheWireRules)
{
    struct Row
    {
        const char *name;
        QJsonObject patch;
        Key key;
        std::optional<WireRefusal> refusal; // none: converts
        // Compared only if the row converts, so refused rows leave it empty.
        QString title;
        // None is also what an unknown or misspelt channel must convert to, so those rows rely on
        // this default. The same holds for status below.
        std::optional<ThreadChannel> channel = std::nullopt;
        std::optional<ThreadStatus> status = std::nullopt;
    };
    // The row without padding needs a seal whose length is not a multiple of 3; otherwise there
    // would be no "=" to remove and the title would open. The offsets push the two boundary dates
    // out of range: midnight on 0000-01-01 at +01:00 is 23:00 UTC the day before, and 23:30 on
    // 9999-12-31 at -01:00 is 00:30 UTC in year 10000. The last row shows that the first instant
    // itself is still accepted.
    const std::vector<Row> rows = {
        {"plain title", {}, Key::none, std::nullopt, "Trip"},
        {"plain title wins without touching the key",
         {{"title_ciphertext", "not base64!"}},
         Key::other,
         std::nullopt,
         "Trip"},
        {"empty plain title, no ciphertext", {{"title_plaintext", ""}}, Key::account, WireRefusal::encoding, ""},
        {"no title at all", {{"title_plaintext", QJsonValue::Null}}, Key::account, WireRefusal::encoding, ""},
        {"empty plain title and empty ciphertext",
         {{"title_plaintext", ""}, {"title_ciphertext", ""}},
         Key::account,
         WireRefusal::encoding,
         ""},
        {"sealed title opened",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("Lisbon ✈")}},
         Key::account,
         std::nullopt,
         "Lisbon ✈"},
        {"sealed title, plain one absent",
         {{"title_plaintext", QJsonValue::Null}, {"title_ciphertext", sealedText("Q3")}},
         Key::account,
         std::nullopt,
         "Q3"},
        {"sealed empty title",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("")}},
         Key::account,
         std::nullopt,
         ""},
        {"sealed title without a key",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("Q3")}},
         Key::none,
         WireRefusal::encoding,
         ""},
        {"sealed title that is not base64",
         {{"title_plaintext", ""}, {"title_ciphertext", "%%%%"}},
         Key::account,
         WireRefusal::encoding,
         ""},
        {"sealed title with a line break",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("Q3").insert(8, QLatin1Char('\n'))}},
         Key::account,
         WireRefusal::encoding,
         ""},
        {"sealed title without its padding",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("Q").remove(QLatin1Char('='))}},
         Key::account,
         WireRefusal::encoding,
         ""},
        {"short seal",
         {{"title_plaintext", ""}, {"title_ciphertext", base64(QByteArray(27, 'x'))}},
         Key::account,
         WireRefusal::sealBroken,
         ""},
        {"damaged seal",
         {{"title_plaintext", ""}, {"title_ciphertext", damaged("Q3")}},
         Key::account,
         WireRefusal::sealBroken,
         ""},
        {"sealed under another key",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("Q3", otherKey)}},
         Key::account,
         WireRefusal::sealBroken,
         ""},
        {"sealed bytes that are not UTF-8",
         {{"title_plaintext", ""}, {"title_ciphertext", sealedText("\xff\xfe")}},
         Key::account,
         WireRefusal::notUtf8,
         ""},
        {"channel log is the project channel",
         {{"channel", "log"}},
         Key::none,
         std::nullopt,
         "Trip",
         ThreadChannel::project},
        {"known channel", {{"channel", "slack"}}, Key::none, std::nullopt, "Trip", ThreadChannel::slack},
        {"unknown channel is kept without one", {{"channel", "whatsapp"}}, Key::none, std::nullopt, "Trip"},
        {"channel spelling is exact", {{"channel", "Log"}}, Key::none, std::nullopt, "Trip"},
        {"known status",
         {{"status", "awaitingReply"}},
         Key::none,
         std::nullopt,
         "Trip",
         std::nullopt,
         ThreadStatus::awaitingReply},
        {"unknown status is none", {{"status", "archived"}}, Key::none, std::nullopt, "Trip"},
        {"created without a fraction", {{"created_at", "2025-03-01T09:30:00Z"}}, Key::none, WireRefusal::encoding, ""},
        {"updated in another form", {{"updated_at", "2025-03-01 09:31:00.000Z"}}, Key::none, WireRefusal::encoding, ""},
        {"updated empty", {{"updated_at", ""}}, Key::none, WireRefusal::encoding, ""},
        // Read, these would fall before year 0000 or after 9999: dates that cannot be stored or sent.
        {"created before the first writable year",
         {{"created_at", "0000-01-01T00:00:00.000+01:00"}},
         Key::none,
         WireRefusal::encoding,
         ""},
        {"updated after the last writable year",
         {{"updated_at", "9999-12-31T23:30:00.000-01:00"}},
         Key::none,
         WireRefusal::encoding,
         ""},
        {"first writable instant", {{"created_at", "0000-01-01T00:00:00.000Z"}}, Key::none, std::nullopt, "Trip"},
    };
    for (const Row &row : rows) {
        const SessionWire wire = decoded<SessionWire>(patched(sessionBase, row.patch));
        const WireConversion<ChatSession> converted = SyncWire::toSession(wire, keyFor(row.key));
        EXPECT_EQ(converted.refusal(), row.refusal) << row.name;
        // A refused row has no value to read below. Its refusal has already been compared, so
        // skipping here does not hide a row that should have converted.
        if (!converted)
            continue;
        const ChatSession &session = *converted.value();
        EXPECT_EQ(session.id, QStringLiteral("s1")) << row.name;
        EXPECT_EQ(session.title, row.title) << row.name;
        EXPECT_EQ(session.channel, row.channel) << row.name;
        EXPECT_EQ(session.status, row.status) << row.name;
    }
}

// Compares the whole struct with one built by hand, so the test fails both when a synced field is
// not copied and when a field that belongs to this device gets a value.
TEST(SyncWireSession, CopiesTheRestAndLeavesLocalFieldsUnset)
{
    const SessionWire wire = decoded<SessionWire>(
        patched(sessionBase,
                {{"recipient_name", "Ana"},
                 {"recipient_handle", "@ana"},
                 {"created_at", "2025-03-01T10:30:00.123456789+01:00"}, // an offset, finer than milliseconds
                 {"extra", "ignored"}}));
    // The result is dereferenced unchecked, so the patched record has to stay convertible. Its
    // plain title is what lets it do so without a key.
    const ChatSession session = *SyncWire::toSession(wire, std::nullopt).value();
    ChatSession expected;
    expected.id = QStringLiteral("s1");
    expected.title = QStringLiteral("Trip");
    // 10:30 at +01:00 is 09:30 UTC, and of the fraction .123456789 only the 123 milliseconds
    // remain, as QDateTime holds nothing finer.
    expected.createdAt = at0930.addMSecs(123);
    expected.updatedAt = at0930.addSecs(60);
    expected.recipientName = QStringLiteral("Ana");
    expected.recipientHandle = QStringLiteral("@ana");
    EXPECT_EQ(session, expected);
}

// Carries a plain body and no kind. Both matter to the rows below, since a kind changes what
// happens to a message whose body cannot be had.
const QJsonObject messageBase{{"id", "m1"},
                              {"session_id", "s1"},
                              {"role", "assistant"},
                              {"status", "sent"},
                              {"created_at", "2025-03-01T09:30:00.000Z"},
                              {"body_plaintext", "hello"}};

// The body follows the title's order: plain text first, then the seal. The difference is the kind:
// when there is no body, no key or no valid Base64, a kind key lets the message through with an
// empty body, even if its value is empty or unknown. It does not excuse a seal that fails to open,
// which is refused with or without a kind.
TEST(SyncWireMessage, ConvertsByTheWireRules)
{
    // Shorthand for the rows that take the plain body away. Others set it to an empty string
    // instead, and both count as having no plain body.
    const QJsonValue none = QJsonValue::Null;
    struct Row
    {
        const char *name;
        QJsonObject patch;
        Key key;
        std::optional<WireRefusal> refusal;
        QString body;
        // None is expected for unknown and empty kinds too: such a message converts because the
        // key is present, but its value is not kept here.
        std::optional<MessageKind> kind = std::nullopt;
    };
    // "@@@@" is not Base64, so a kind can rescue it, while base64("short") decodes to 5 bytes and
    // fails as a seal, which a kind cannot rescue. The byte c3 begins a two-byte UTF-8 sequence
    // that never ends. In the last row 00:59:59.999 at +01:00 is one millisecond before year 0000
    // in UTC.
    const std::vector<Row> rows = {
        {"plain body", {}, Key::none, std::nullopt, "hello"},
        {"plain body wins over a broken seal",
         {{"body_ciphertext", damaged("x")}},
         Key::account,
         std::nullopt,
         "hello"},
        {"sealed body opened",
         {{"body_plaintext", ""}, {"body_ciphertext", sealedText("secret")}},
         Key::account,
         std::nullopt,
         "secret"},
        {"sealed body without a key",
         {{"body_plaintext", none}, {"body_ciphertext", sealedText("secret")}},
         Key::none,
         WireRefusal::encoding,
         ""},
        {"sealed body without a key, with a kind",
         {{"body_plaintext", none}, {"body_ciphertext", sealedText("s")}, {"kind", "draft"}},
         Key::none,
         std::nullopt,
         "",
         MessageKind::draft},
        {"seal that is not base64, with a kind",
         {{"body_plaintext", none}, {"body_ciphertext", "@@@@"}, {"kind", "draft"}},
         Key::account,
         std::nullopt,
         "",
         MessageKind::draft},
        {"seal that is not base64, without a kind",
         {{"body_plaintext", none}, {"body_ciphertext", "@@@@"}},
         Key::account,
         WireRefusal::encoding,
         ""},
        {"no body, a known kind",
         {{"body_plaintext", none}, {"kind", "catchup_draft"}},
         Key::account,
         std::nullopt,
         "",
         MessageKind::catchupDraft},
        {"no body, an unknown kind", {{"body_plaintext", none}, {"kind", "hologram"}}, Key::account, std::nullopt, ""},
        {"no body, an empty kind", {{"body_plaintext", ""}, {"kind", ""}}, Key::account, std::nullopt, ""},
        {"no body, no kind", {{"body_plaintext", ""}}, Key::account, WireRefusal::encoding, ""},
        {"short seal, even with a kind",
         {{"body_plaintext", none}, {"body_ciphertext", base64("short")}, {"kind", "draft"}},
         Key::account,
         WireRefusal::sealBroken,
         ""},
        {"damaged seal, even with a kind",
         {{"body_plaintext", none}, {"body_ciphertext", damaged("x")}, {"kind", "draft"}},
         Key::account,
         WireRefusal::sealBroken,
         ""},
        {"other key, even with a kind",
         {{"body_plaintext", none}, {"body_ciphertext", sealedText("x", otherKey)}, {"kind", "draft"}},
         Key::account,
         WireRefusal::sealBroken,
         ""},
        {"sealed bytes that are not UTF-8",
         {{"body_plaintext", none}, {"body_ciphertext", sealedText("\xc3")}},
         Key::account,
         WireRefusal::notUtf8,
         ""},
        {"role system", {{"role", "system"}}, Key::none, WireRefusal::encoding, ""},
        {"role spelling is exact", {{"role", "User"}}, Key::none, WireRefusal::encoding, ""},
        {"external role", {{"role", "external"}}, Key::none, std::nullopt, "hello"},
        {"status delivered", {{"status", "delivered"}}, Key::none, WireRefusal::encoding, ""},
        {"created without a fraction", {{"created_at", "2025-03-01T09:30:00Z"}}, Key::none, WireRefusal::encoding, ""},
        {"created as a date only", {{"created_at", "2025-03-01"}}, Key::none, WireRefusal::encoding, ""},
        {"created before the first writable year",
         {{"created_at", "0000-01-01T00:59:59.999+01:00"}},
         Key::none,
         WireRefusal::encoding,
         ""},
    };
    for (const Row &row : rows) {
        const MessageWire wire = decoded<MessageWire>(patched(messageBase, row.patch));
        const WireConversion<ChatMessage> converted = SyncWire::toMessage(wire, keyFor(row.key));
        EXPECT_EQ(converted.refusal(), row.refusal) << row.name;
        // From here the row has a value; a refused one was fully checked by the comparison above.
        if (!converted)
            continue;
        EXPECT_EQ(converted.value()->body, row.body) << row.name;
        EXPECT_EQ(converted.value()->kind, row.kind) << row.name;
    }
}

// Sets the optional wire fields on top of the base and compares the whole message, so a field that
// should remain unset on arrival is covered as well.
TEST(SyncWireMessage, CopiesTheSyncedFieldsAndLeavesLocalOnesUnset)
{
    const MessageWire wire = decoded<MessageWire>(patched(messageBase,
                                                          {{"attachment_ids", QJsonArray{"f1", "f2"}},
                                                           {"used_skill", "travel"},
                                                           {"kind", "taskResult"},
                                                           {"payload_json", R"({"é":1})"},
                                                           {"source", "cron"},
                                                           {"cron_job_name", "daily"},
                                                           {"resolves_message_id", "d1"}}));
    const ChatMessage message = *SyncWire::toMessage(wire, std::nullopt).value();
    ChatMessage expected(QStringLiteral("m1"), QStringLiteral("s1"), MessageRole::assistant, QStringLiteral("hello"),
                         MessageStatus::sent, at0930, {QStringLiteral("f1"), QStringLiteral("f2")});
    expected.usedSkill = QStringLiteral("travel");
    expected.kind = MessageKind::taskResult;
    // The payload is not parsed: the text is kept as its UTF-8 bytes. The 7 characters here become
    // 8 bytes because é takes two, so a conversion through Latin-1 would be caught.
    expected.payload = QStringLiteral(R"({"é":1})").toUtf8();
    expected.source = QStringLiteral("cron");
    expected.cronJobName = QStringLiteral("daily");
    expected.resolvesMessageId = QStringLiteral("d1");
    EXPECT_EQ(message, expected);

    // Without attachment ids the list is empty, never absent.
    EXPECT_EQ(SyncWire::toMessage(decoded<MessageWire>(messageBase), std::nullopt).value()->attachmentIds,
              QStringList());
}

// Failures come at two levels. A missing required key or a wrong JSON type throws and costs the
// whole answer, while a well-formed record with unusable content costs only itself. Status sits on
// the border: it may be missing or null when decoding, yet a message without it does not convert.
TEST(SyncWireResponses, DecodeAsAWholeAndConvertPerRecord)
{
    struct Row
    {
        const char *name;
        const char *json;
        // False means decode has to throw, and then the two fields after it are not looked at.
        bool decodes;
        // How many messages are left after conversion, which may be fewer than the answer holds.
        qsizetype converted = 0;
        // A missing list and a null one both read as empty, so callers need not tell them apart.
        QStringList deleted = {};
    };
    // The created_at of "x" is not what makes its rows throw, because dates are still plain text
    // at this stage. The cause is the other defect: no role, a number for a body, or a null inside
    // the attachment ids.
    const std::vector<Row> rows = {
        {"no deleted ids", R"({"messages":[]})", true},
        {"null deleted ids", R"({"messages":[],"deleted_ids":null})", true},
        {"deleted ids", R"({"messages":[],"deleted_ids":["a","b"]})", true, 0, {"a", "b"}},
        {"unknown keys",
         R"({"messages":[{"id":"m","session_id":"s","role":"user","status":"sent","created_at":"2025-03-01T09:30:00.000Z","body_plaintext":"x","reactions":[1]}],"cursor":7})",
         true, 1},
        {"one record converts, one does not",
         R"({"messages":[{"id":"m","session_id":"s","role":"user","status":"sent","created_at":"2025-03-01T09:30:00.000Z","body_plaintext":"x"},
                                                 {"id":"n","session_id":"s","role":"system","status":"sent","created_at":"2025-03-01T09:30:00.000Z","body_plaintext":"x"}]})",
         true, 1},
        {"a record without status decodes and is left out",
         R"({"messages":[{"id":"m","session_id":"s","role":"user","created_at":"2025-03-01T09:30:00.000Z","body_plaintext":"x"}]})",
         true, 0},
        {"a null status decodes and is left out",
         R"({"messages":[{"id":"m","session_id":"s","role":"user","status":null,"created_at":"2025-03-01T09:30:00.000Z","body_plaintext":"x"}]})",
         true, 0},
        {"a record without a role fails the whole answer",
         R"({"messages":[{"id":"m","session_id":"s","status":"sent","created_at":"x"}]})", false},
        {"a number for a body fails the whole answer",
         R"({"messages":[{"id":"m","session_id":"s","role":"user","status":"sent","created_at":"x","body_plaintext":1}]})",
         false},
        {"a null attachment id fails the whole answer",
         R"({"messages":[{"id":"m","session_id":"s","role":"user","status":"sent","created_at":"x","attachment_ids":[null]}]})",
         false},
        {"no messages", R"({"deleted_ids":[]})", false},
        {"not an object", R"([])", false},
        {"not JSON", "<html>", false},
    };
    for (const Row &row : rows) {
        try {
            const auto response = JsonDecoder::plain().decode<MessagesResponse>(QByteArray(row.json));
            // Reached only when decode returned, so a row that should have thrown fails here. The
            // handler below makes the opposite check, which means either path tests the flag.
            EXPECT_TRUE(row.decodes) << row.name;
            // Refused records are left out without an error, so the size of the list is the only
            // sign of them.
            EXPECT_EQ(SyncWire::messages(response.messages, accountKey).size(), row.converted) << row.name;
            EXPECT_EQ(response.deleted_ids, row.deleted) << row.name;
        } catch (const DecodingError &error) {
            EXPECT_FALSE(row.decodes) << row.name << ": " << error.message().toStdString();
        }
    }

    // This session has no updated_at, which decoding requires. The missing title is not the
    // reason, as a session may come without one and is then refused during conversion.
    EXPECT_THROW(
        JsonDecoder::plain().decode<SessionsResponse>(QByteArray(R"({"sessions":[{"id":"s","created_at":"x"}]})")),
        DecodingError);
    // The middle record has an empty title and no ciphertext, so it decodes but is refused.
    // Placing it between two good ones shows that a refusal neither ends the conversion nor
    // disturbs the records after it.
    const auto sessions = JsonDecoder::plain().decode<SessionsResponse>(QByteArray(
        R"({"sessions":[{"id":"b","title_plaintext":"B","created_at":"2025-03-01T09:30:00.000Z","updated_at":"2025-03-01T09:30:00.000Z"},
                        {"id":"x","title_plaintext":"","created_at":"2025-03-01T09:30:00.000Z","updated_at":"2025-03-01T09:30:00.000Z"},
                        {"id":"a","title_plaintext":"A","created_at":"2025-03-01T09:30:00.000Z","updated_at":"2025-03-01T09:30:00.000Z"}]})"));
    const QList<ChatSession> converted = SyncWire::sessions(sessions.sessions, std::nullopt);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(converted.size(), 2);
    EXPECT_EQ(converted[0].id, QStringLiteral("b")); // the order received
    EXPECT_EQ(converted[1].id, QStringLiteral("a"));
}

// Unlike the synced records, this answer is read leniently: a field that is missing, null or of
// the wrong type keeps its default and the others are still read. So 7 as a suggestion gives none,
// and a confidence of "0.9" is not turned into a number.
TEST(SyncWireRouting, ReadsTheAnswerFieldByField)
{
    struct Row
    {
        const char *name;
        const char *json;
        std::optional<RouteProjectResult> expected; // none: not an object
    };
    // An empty suggestion becomes none, so an empty string never passes for a project id. The
    // array row is valid JSON but no object, and gives no result at all instead of an empty one.
    const std::vector<Row> rows = {
        {"every field", R"({"suggested_project_id":"p1","confidence":0.82,"reason":"names it"})",
         RouteProjectResult{QStringLiteral("p1"), 0.82, QStringLiteral("names it")}},
        {"empty suggestion is none", R"({"suggested_project_id":"","confidence":0.9})",
         RouteProjectResult{std::nullopt, 0.9, {}}},
        {"a number for the suggestion", R"({"suggested_project_id":7})", RouteProjectResult{}},
        {"whole confidence", R"({"suggested_project_id":"p","confidence":1})",
         RouteProjectResult{QStringLiteral("p"), 1.0, {}}},
        {"confidence as text", R"({"confidence":"0.9"})", RouteProjectResult{}},
        {"null fields", R"({"suggested_project_id":null,"confidence":null,"reason":null})", RouteProjectResult{}},
        {"reason not text", R"({"reason":["a"]})", RouteProjectResult{}},
        {"empty object", "{}", RouteProjectResult{}},
        {"an array", R"([{"suggested_project_id":"p"}])", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(RouteProjectResult::read(QByteArray(row.json)), row.expected) << row.name;
    // Text that does not parse throws, and an empty answer counts as such. That keeps it apart
    // from the array above, which parses and gives nullopt.
    EXPECT_THROW(RouteProjectResult::read("not json"), DecodingError);
    EXPECT_THROW(RouteProjectResult::read(""), DecodingError);
}

// Sets only what each upload carries and leaves the optional fields alone, so a test sees just the
// keys it adds itself. The 789 milliseconds show whether the fraction survives formatting.
ChatSession uploadSession()
{
    ChatSession s;
    s.id = QStringLiteral("s");
    s.title = QStringLiteral("Trip");
    s.createdAt = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);
    s.updatedAt = s.createdAt.addSecs(60);
    return s;
}

// Mixes a server id with one minted on this device, which an upload must not contain. Tests that
// compare the list or the whole message put their own ids in first.
ChatMessage uploadMessage()
{
    return ChatMessage(QStringLiteral("m"), QStringLiteral("s"), MessageRole::user, QStringLiteral("hello"),
                       MessageStatus::sent, QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC),
                       {QStringLiteral("file-1"), LocalAttachmentID::mint()});
}

TEST(SyncWireBodies, SessionAndMessageBodies)
{
    const QJsonObject bare = SyncWire::sessionBody(uploadSession());
    // Unset optional fields give no key at all, not a null. QJsonObject returns its keys sorted,
    // hence the alphabetical list.
    EXPECT_EQ(bare.keys(), (QStringList{"created_at", "id", "title_plaintext", "updated_at"}));

    ChatMessage m = uploadMessage();
    m.attachmentIds = {LocalAttachmentID::mint()};
    m.kind = MessageKind::catchupDraft;
    m.payload = QByteArray("\xff\xfe");
    m.resolvesMessageId = QStringLiteral("d1");
    m.usedSkill = QStringLiteral("skill");
    const QJsonObject body = SyncWire::messageBody(m);
    EXPECT_EQ(body.value(QStringLiteral("attachment_ids")).toArray(), QJsonArray());
    EXPECT_EQ(body.value(QStringLiteral("kind")).toString(), QStringLiteral("catchup_draft"));
    EXPECT_FALSE(body.contains(QStringLiteral("payload_json"))); // not UTF-8: left out
    EXPECT_FALSE(body.contains(QStringLiteral("used_skill")));
    EXPECT_EQ(body.value(QStringLiteral("resolves_message_id")).toString(), QStringLiteral("d1"));
    // Only the payload changes, so its key comes back purely because the bytes are now valid
    // UTF-8. It travels as a string holding JSON, not as a nested object.
    m.payload = QByteArray(R"({"a":1})");
    EXPECT_EQ(SyncWire::messageBody(m).value(QStringLiteral("payload_json")).toString(), QStringLiteral(R"({"a":1})"));
}

// Compares complete objects, so one key too many fails as surely as one missing. Fields that must
// stay on the device are given values on purpose.
TEST(SyncWireBodies, CarryExactlyTheSyncedFields)
{
    ChatSession session = uploadSession();
    session.recipientName = QStringLiteral("Ana");
    session.recipientHandle = QStringLiteral("@ana");
    session.channel = ThreadChannel::project;
    session.status = ThreadStatus::newReply;
    // This and the next three values are set only so that the comparison fails if one of them
    // reaches the body.
    session.externalThreadRef = QStringLiteral("ext");
    session.pinned = true;
    session.notificationMutedUntil = session.createdAt;
    session.notificationSoundEnabled = false;
    // The project channel goes out under its own name, although "log" is read as that channel on
    // the way in. The updated_at is one minute after 04:05:06.789.
    EXPECT_EQ(SyncWire::sessionBody(session),
              (QJsonObject{{"id", "s"},
                           {"title_plaintext", "Trip"},
                           {"created_at", "2026-02-03T04:05:06.789Z"},
                           {"updated_at", "2026-02-03T04:06:06.789Z"},
                           {"recipient_name", "Ana"},
                           {"recipient_handle", "@ana"},
                           {"channel", "project"},
                           {"status", "newReply"}}));

    ChatMessage message = uploadMessage();
    // A local id between two server ids shows that filtering keeps the order: f2 stays ahead of f1
    // and the list is not sorted.
    message.attachmentIds = {QStringLiteral("f2"), LocalAttachmentID::mint(), QStringLiteral("f1")};
    message.status = MessageStatus::failed;
    // These four are not uploaded, even though source and cron_job_name are read from a server
    // record.
    message.source = QStringLiteral("cron");
    message.cronJobName = QStringLiteral("daily");
    message.cancelledAt = message.createdAt;
    message.mirrorThreadIds = QStringList{QStringLiteral("t")};
    // The body has no session_id either, although the message knows its session.
    EXPECT_EQ(SyncWire::messageBody(message),
              (QJsonObject{{"id", "m"},
                           {"role", "user"},
                           {"body_plaintext", "hello"},
                           {"status", "failed"},
                           {"created_at", "2026-02-03T04:05:06.789Z"},
                           {"attachment_ids", QJsonArray{"f2", "f1"}}}));

    // Project times use the same format as the records, with milliseconds written out even when
    // they are zero.
    const QJsonObject routing = SyncWire::routeProjectBody(QStringLiteral("book it"), QStringLiteral("assistant"),
                                                           {{QStringLiteral("p1"), QStringLiteral("Budget"), at0930}});
    EXPECT_EQ(routing,
              (QJsonObject{{"transcript", "book it"},
                           {"current_thread_id", "assistant"},
                           {"projects",
                            QJsonArray{QJsonObject{
                                {"id", "p1"}, {"title", "Budget"}, {"updated_at", "2025-03-01T09:30:00.000Z"}}}}}));
}

// What is uploaded reads back as the same value, on the fields the upload carries.
TEST(SyncWireBodies, AnUploadedMessageConvertsBackToItself)
{
    ChatMessage message = uploadMessage();
    // Replaces the mixed list, because the minted id would be filtered out of the body and the
    // message could not come back equal.
    message.attachmentIds = {QStringLiteral("f1")};
    message.kind = MessageKind::emailProposal;
    message.payload = QByteArray(R"({"to":"a@b"})");
    message.resolvesMessageId = QStringLiteral("d");
    QJsonObject wire = SyncWire::messageBody(message);
    // messageBody leaves the session id out, so it is put back before decoding; the comparison
    // covers it too.
    wire.insert(QStringLiteral("session_id"), message.sessionId);
    EXPECT_EQ(*SyncWire::toMessage(decoded<MessageWire>(wire), std::nullopt).value(), message);

    ChatSession session = uploadSession();
    session.channel = ThreadChannel::teams;
    EXPECT_EQ(*SyncWire::toSession(decoded<SessionWire>(SyncWire::sessionBody(session)), std::nullopt).value(),
              session);
}

} // namespace
