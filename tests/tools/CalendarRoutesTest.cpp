#include "tools/devbackend/CalendarRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quillstead;
using devbackend::CalendarApi;
using devbackend::ProviderFailure;

namespace {

// A body that is no JSON object gives an empty object, so later lookups find undefined values
// instead of failing.
QJsonObject jsonOf(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

// One event in Google's shape serves both providers. It already carries a
// conferenceData.createRequest, so in the Google test the query parameter alone decides whether a
// meeting comes back.
const char *event
    = R"({"summary":"Sync","start":{"dateTime":"2026-05-20T14:00:00-07:00"},)"
      R"("end":{"dateTime":"2026-05-20T15:00:00-07:00"},"attendees":[{"email":"ann@example.com"}],)"
      R"("conferenceData":{"createRequest":{"requestId":"R","conferenceSolutionKey":{"type":"hangoutsMeet"}}}})";

class CalendarRoutesTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // server.
    void SetUp() override { ASSERT_TRUE(started); }
    // Members are initialised in the order they are declared: the backend, then its start, then
    // the client that needs the port. Moving the client up would have it ask for the port too
    // early.
    devbackend::DevBackend backend;
    const bool started = backend.start(); // before the client takes the port
    httplib::Client client{"127.0.0.1", backend.port()};
    const httplib::Headers bearer{{"Authorization", "Bearer tok-1"}};
};

TEST_F(CalendarRoutesTest, GoogleAttachesAMeetingOnlyToAClientThatReadsConferenceData)
{
    const char *path = "/calendar/v3/calendars/primary/events";
    auto with = client.Post(std::string(path) + "?sendUpdates=all&conferenceDataVersion=1", bearer, event,
                            "application/json");
    ASSERT_TRUE(with);
    EXPECT_EQ(with->status, 200);
    const QJsonObject created = jsonOf(with->body);
    EXPECT_TRUE(created.value("hangoutLink").toString().startsWith("https://meet."));
    EXPECT_EQ(created.value("conferenceData").toObject().value("entryPoints").toArray().size(), 2);
    EXPECT_EQ(created.value("attendees").toArray().first().toObject().value("responseStatus"), "needsAction");

    auto without = client.Post(std::string(path) + "?sendUpdates=all", bearer, event, "application/json");
    // The body still asks for a meeting; without conferenceDataVersion=1 both fields must be
    // absent, not merely empty.
    EXPECT_FALSE(jsonOf(without->body).contains("hangoutLink"));
    EXPECT_FALSE(jsonOf(without->body).contains("conferenceData"));

    auto untimed = client.Post(path, bearer, R"({"summary":"x"})", "application/json");
    EXPECT_EQ(untimed->status, 400);

    const auto seen = devbackend::calendarRequests(backend);
    // The refused event counts too: one with the parameter, one without it, one without times.
    ASSERT_EQ(seen.size(), 3u);
    // The target is kept with its query as sent, while the token is kept without the word Bearer.
    EXPECT_EQ(seen[0].target, "/calendar/v3/calendars/primary/events?sendUpdates=all&conferenceDataVersion=1");
    EXPECT_EQ(seen[0].bearer, "tok-1");
    EXPECT_EQ(seen[0].body.value("summary"), "Sync");
}

TEST_F(CalendarRoutesTest, GraphAttachesTeamsOnlyWhenAskedForTeamsForBusiness)
{
    QJsonObject asked = jsonOf(event);
    asked.insert("isOnlineMeeting", true);
    asked.insert("onlineMeetingProvider", "teamsForBusiness");
    auto teams
        = client.Post("/v1.0/me/events", bearer, QJsonDocument(asked).toJson().toStdString(), "application/json");
    ASSERT_TRUE(teams);
    EXPECT_EQ(teams->status, 201);
    EXPECT_TRUE(
        jsonOf(teams->body).value("onlineMeeting").toObject().value("joinUrl").toString().startsWith("https://teams."));

    auto plain = client.Post("/v1.0/me/events", bearer, event, "application/json");
    // isNull holds for a JSON null but not for an absent key, so the answer must carry
    // onlineMeeting with the value null.
    EXPECT_TRUE(jsonOf(plain->body).value("onlineMeeting").isNull());
}

TEST_F(CalendarRoutesTest, ScriptedFailuresInTheProvidersFormats)
{
    struct Row
    {
        const char *name;
        ProviderFailure failure;
        int googleStatus;
        int graphStatus;
        bool json;
    };
    const std::vector<Row> rows{
        {"401", ProviderFailure::unauthorized, 401, 401, true},
        {"403", ProviderFailure::forbidden, 403, 403, true},
        {"404", ProviderFailure::notFound, 404, 404, true},
        {"429", ProviderFailure::rateLimited, 429, 429, true},
        {"500 page", ProviderFailure::serverError, 500, 500, false},
        {"non-JSON success", ProviderFailure::nonJsonSuccess, 200, 201, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row scripts one failure per provider and then sends one request to each, so nothing
        // is left over for the next row or for the unscripted request after the loop.
        devbackend::scriptCalendarFailures(backend, CalendarApi::google, {row.failure});
        devbackend::scriptCalendarFailures(backend, CalendarApi::graph, {row.failure});
        auto google = client.Post("/calendar/v3/calendars/primary/events", bearer, event, "application/json");
        auto graph = client.Post("/v1.0/me/events", bearer, event, "application/json");
        ASSERT_TRUE(google && graph);
        EXPECT_EQ(google->status, row.googleStatus);
        EXPECT_EQ(graph->status, row.graphStatus);
        // The last row pairs a success status with a body that does not parse, which a client can
        // notice only by reading the body.
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(google->body)).isObject(), row.json);
        if (row.json) {
            // Google's error code is the status; Graph's is a word.
            EXPECT_EQ(jsonOf(google->body).value("error").toObject().value("code").toInt(), row.googleStatus);
            EXPECT_TRUE(jsonOf(graph->body).value("error").toObject().value("code").isString());
        }
        if (row.failure == ProviderFailure::serverError) {
            EXPECT_EQ(google->body.size(), 2048u);
        }
        if (row.failure == ProviderFailure::rateLimited) {
            EXPECT_EQ(graph->get_header_value("Retry-After"), "30");
        }
    }
    // Unscripted again, and a missing token is refused.
    EXPECT_EQ(client.Post("/v1.0/me/events", bearer, event, "application/json")->status, 201);
    // This call passes no headers at all, so the same body that was just accepted is now refused
    // with 401.
    EXPECT_EQ(client.Post("/v1.0/me/events", event, "application/json")->status, 401);
}

} // namespace
