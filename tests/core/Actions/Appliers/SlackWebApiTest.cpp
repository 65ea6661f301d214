/*
 * Checks how SlackWebApi reads Slack's answers and builds a post body, with statuses and JSON
 * handed in directly and no server involved. The posting path, readAnswer, throws on anything but
 * an accepted answer, while readListing never needs a catch here because it reports through the
 * outcome of the Listing it returns. The two also differ in strictness: a post's answer needs a
 * boolean "ok" to count as Slack's own, whereas a listing with another kind of "ok" is read as a
 * refusal. The remaining tests pick single values out of objects that are already decoded.
 */
#include "core/Actions/Appliers/SlackWebApi.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quillstead;
using Outcome = SlackWebApi::Listing::Outcome;

namespace {

// Slack's refusal in words, or "not Slack's answer" for one that came from something in the way.
std::optional<QString> failureOf(int status, const char *body)
{
    try {
        SlackWebApi::readAnswer(status, QByteArray(body));
    } catch (const SlackError &error) {
        return error.description();
    } catch (const SlackTransportError &error) {
        // The tables compare only the text, so the kind is checked here. An exception of another
        // type is not caught and fails the test.
        EXPECT_EQ(error.failureKind(), FailureKind::foreignAnswer);
        return error.message();
    }
    return std::nullopt;
}

// The status is judged before the body: a 429 gives the busy sentence although its body carries a
// code, and a 199 is an unexpected answer although "{}" has no "ok". At 200 the body must be an
// object with a boolean "ok", so the text "true" counts as foreign. With a false "ok", a code that
// is missing or is no text reads as "unknown".
TEST(SlackWebApi, PostingAnswers)
{
    struct Row
    {
        const char *name;
        int status;
        const char *body;
        std::optional<QString> description; // none: accepted
    };
    const Row rows[] = {
        {"ok", 200, R"({"ok":true,"channel":"D1","ts":"1.2"})", std::nullopt},
        {"a Slack code", 200, R"({"ok":false,"error":"not_in_channel"})",
         QStringLiteral("Slack API error: not_in_channel")},
        {"ok false without a code", 200, R"({"ok":false})", QStringLiteral("Slack API error: unknown")},
        {"ok as text", 200, R"({"ok":"true"})", QStringLiteral("not Slack's answer")},
        {"no ok", 200, R"({"error":"x"})", QStringLiteral("not Slack's answer")},
        {"other JSON", 200, R"({"kind":"unrelated","items":[]})", QStringLiteral("not Slack's answer")},
        {"a code that is no text", 200, R"({"ok":false,"error":["x"]})", QStringLiteral("Slack API error: unknown")},
        {"429", 429, R"({"ok":false,"error":"rate_limited"})",
         QStringLiteral("Slack is busy — wait a moment and try again.")},
        {"199", 199, "{}", QStringLiteral("Slack gave an unexpected answer — try again.")},
        {"not JSON", 200, "ok", QStringLiteral("not Slack's answer")},
        {"a sign-in page", 200, "<html><body>Sign in</body></html>", QStringLiteral("not Slack's answer")},
        {"an array", 200, "[true]", QStringLiteral("not Slack's answer")},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(failureOf(row.status, row.body), row.description) << row.name;
    }
}

TEST(SlackWebApi, SuccessKeys)
{
    const auto object = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
    EXPECT_EQ(SlackWebApi::openedChannel(object(R"({"channel":{"id":"D1"}})")), QStringLiteral("D1"));
    // A number is not turned into text. An answer without a usable channel id throws, although
    // Slack has already said ok, and the same holds for a numeric "ts" below.
    EXPECT_THROW(SlackWebApi::openedChannel(object(R"({"channel":{"id":1}})")), SlackError);
    EXPECT_EQ(SlackWebApi::postedMessage(object(R"({"channel":"C1","ts":"1.5"})")),
              (SlackWebApi::PostMessageOutcome{"C1", "1.5"}));
    EXPECT_THROW(SlackWebApi::postedMessage(object(R"({"channel":"C1","ts":1.5})")), SlackError);
    // An empty thread leaves "thread_ts" out of the body altogether instead of sending it as empty
    // text.
    EXPECT_EQ(SlackWebApi::postBody("C1", "Hi", QString()), QByteArray(R"({"channel":"C1","text":"Hi"})"));
    EXPECT_EQ(SlackWebApi::postBody("C1", "Hi", QStringLiteral("1.2")),
              QByteArray(R"({"channel":"C1","text":"Hi","thread_ts":"1.2"})"));
}

// The name a card shows for a member: the fullest one Slack gives, none rather than a blank.
TEST(SlackWebApi, UserNames)
{
    // Names are trimmed and a blank one falls through to the next: in the second row the profile's
    // " " is skipped and the user's "Jordan" is shown. The handle "jl" loses to any fuller name
    // present and is shown only when it stands alone. A number counts as no name, not as an error.
    const struct
    {
        const char *name;
        const char *answer;
        std::optional<QString> shown;
    } rows[] = {
        {"the profile's real name", R"({"user":{"name":"jl","real_name":"J","profile":{"real_name":" Jordan Lee "}}})",
         QStringLiteral("Jordan Lee")},
        {"the user's real name", R"({"user":{"name":"jl","real_name":"Jordan","profile":{"real_name":" "}}})",
         QStringLiteral("Jordan")},
        {"the display name", R"({"user":{"name":"jl","profile":{"display_name":"jordan"}}})", QStringLiteral("jordan")},
        {"the handle last", R"({"user":{"name":"jl"}})", QStringLiteral("jl")},
        {"nothing but blanks", R"({"user":{"name":"","profile":{"real_name":""}}})", std::nullopt},
        {"no user", R"({"ok":true})", std::nullopt},
        {"a name that is no text", R"({"user":{"real_name":7}})", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SlackWebApi::userNameOf(QJsonDocument::fromJson(row.answer).object()), row.shown) << row.name;
}

TEST(SlackWebApi, Listings)
{
    const auto answer = [](int status, const char *body) {
        HttpResponse response;
        response.status = status;
        response.body = body;
        return SlackWebApi::readListing(response);
    };
    // Single fields are read leniently. The second message has a number for "ts" and null for
    // "text", and it stays in the list with all three fields absent instead of failing the
    // listing.
    SlackWebApi::Listing read
        = answer(200, R"({"ok":true,"messages":[{"ts":"1.1","text":"a","user":"U1"},{"ts":2,"text":null}]})");
    EXPECT_EQ(read.outcome, Outcome::ok);
    EXPECT_EQ(read.messages,
              (QList<SlackWebApi::ListedMessage>{{"1.1", "a", "U1"}, {std::nullopt, std::nullopt, std::nullopt}}));

    struct Row
    {
        const char *name;
        int status;
        const char *body;
        Outcome outcome;
        // What the listing reports, not what was received: -1 when there was no answer at all
        // (status 0), the status itself for an HTTP failure such as 502, and 0 when the body
        // decided the outcome.
        int statusSeen;
        QString error;
    };
    // Each row must end with no messages, even the two that are ok. In the last one the entry 3 is
    // no object and empties the whole list, including the good message before it, so an ok outcome
    // with an empty list does not prove that Slack sent none.
    const Row rows[] = {
        {"no answer", 0, "", Outcome::http, -1, {}},
        {"502", 502, "{}", Outcome::http, 502, {}},
        {"a Slack code", 200, R"({"ok":false,"error":"not_in_channel"})", Outcome::slackError, 0, "not_in_channel"},
        {"no code", 200, R"({"ok":0})", Outcome::slackError, 0, "unknown"},
        {"no JSON", 200, "x", Outcome::unreadable, 0, {}},
        {"messages not a list", 200, R"({"ok":true,"messages":{}})", Outcome::ok, 0, {}},
        {"one message not an object", 200, R"({"ok":true,"messages":[{"ts":"1"},3]})", Outcome::ok, 0, {}},
    };
    for (const Row &row : rows) {
        read = answer(row.status, row.body);
        EXPECT_EQ(read.outcome, row.outcome) << row.name;
        EXPECT_EQ(read.status, row.statusSeen) << row.name;
        EXPECT_EQ(read.error, row.error) << row.name;
        EXPECT_TRUE(read.messages.isEmpty()) << row.name;
    }
}

} // namespace
