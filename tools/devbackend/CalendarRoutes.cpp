/*
 * Imitates the event creation endpoints of Google Calendar and Microsoft Graph, keeping one state
 * per backend for both. Each POST passes through admit, which records it, numbers it and plays a
 * scripted failure or refuses a missing token; what gets through is checked for its times and
 * echoed back with the fields the provider would add. Failures are queued per API and used up one
 * per request. The error helpers hide the difference between the two envelopes, and two of them
 * are public so that other routes can answer in the same format.
 */
#include "tools/devbackend/CalendarRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QJsonArray>

#include <deque>

namespace quillstead::devbackend {

namespace {

using namespace transport;

struct CalendarState
{
    std::mutex mutex;
    // One queue per API, so a failure scripted for Google is never played to a Graph request.
    std::map<CalendarApi, std::deque<ProviderFailure>> failures;
    std::vector<RecordedCalendarRequest> requests;
    // Counts the requests of both APIs, refused ones included. Event numbers are therefore unique
    // but may have gaps: if the first request fails, the next Google event is "dev-event-2".
    int created = 0;
};

PerBackend<CalendarState> g_calendars;

std::string bearerOf(const httplib::Request &request)
{
    // "Bearer " is seven characters long. The cut is made only once hasBearer has accepted the
    // header, because substr throws when the string is shorter than its start position.
    const std::string value = request.get_header_value("Authorization");
    return hasBearer(request) ? value.substr(7) : std::string();
}

// Google's error envelope: {"error": {"code", "message", "status", "errors": [{"reason", ...}]}}.
void googleError(httplib::Response &response, int status, const QString &reason, const QString &message)
{
    // Google repeats the HTTP status as a word in the envelope. A status that is not in this table
    // is reported as "UNKNOWN".
    static const std::map<int, QString> statuses{{400, QStringLiteral("INVALID_ARGUMENT")},
                                                 {401, QStringLiteral("UNAUTHENTICATED")},
                                                 {403, QStringLiteral("PERMISSION_DENIED")},
                                                 {404, QStringLiteral("NOT_FOUND")},
                                                 {429, QStringLiteral("RESOURCE_EXHAUSTED")}};
    const auto found = statuses.find(status);
    DevBackend::replyJson(response, status,
                          {{QStringLiteral("error"),
                            QJsonObject{{QStringLiteral("code"), status},
                                        {QStringLiteral("message"), message},
                                        {QStringLiteral("errors"),
                                         QJsonArray{QJsonObject{{QStringLiteral("domain"), QStringLiteral("global")},
                                                                {QStringLiteral("reason"), reason},
                                                                {QStringLiteral("message"), message}}}},
                                        {QStringLiteral("status"),
                                         found == statuses.end() ? QStringLiteral("UNKNOWN") : found->second}}}});
}

} // namespace

void replyGraphError(httplib::Response &response, int status, const QString &code, const QString &message)
{
    // The request id and date are constants, so the same failure gives the same body on every run.
    DevBackend::replyJson(
        response, status,
        {{QStringLiteral("error"),
          QJsonObject{{QStringLiteral("code"), code},
                      {QStringLiteral("message"), message},
                      {QStringLiteral("innerError"),
                       QJsonObject{{QStringLiteral("request-id"), QStringLiteral("dev-request")},
                                   {QStringLiteral("date"), QStringLiteral("2026-01-15T09:00:00")}}}}}});
}

namespace {

const auto graphError = replyGraphError;

// Picks the envelope but passes the code through untouched, so the caller must already have chosen
// the word that belongs to this API. For Google it becomes the "reason" in the error list, for
// Graph the "code" itself.
void providerError(CalendarApi api, httplib::Response &response, int status, const QString &code,
                   const QString &message)
{
    if (api == CalendarApi::google)
        googleError(response, status, code, message);
    else
        graphError(response, status, code, message);
}

} // namespace

// Needs no backend state, so any route can use it. Each case fills the whole response; the JSON
// ones differ between the APIs only in envelope and code word, while the last two bypass the
// envelope.
void replyProviderFailure(CalendarApi api, ProviderFailure failure, httplib::Response &response)
{
    const bool google = api == CalendarApi::google;
    switch (failure) {
    case ProviderFailure::unauthorized:
        return providerError(api, response, 401,
                             google ? QStringLiteral("authError") : QStringLiteral("InvalidAuthenticationToken"),
                             QStringLiteral("Request had invalid authentication credentials."));
    case ProviderFailure::forbidden:
        return providerError(api, response, 403,
                             google ? QStringLiteral("insufficientPermissions") : QStringLiteral("ErrorAccessDenied"),
                             QStringLiteral("Request had insufficient authentication scopes."));
    case ProviderFailure::notFound:
        return providerError(api, response, 404,
                             google ? QStringLiteral("notFound") : QStringLiteral("ErrorItemNotFound"),
                             QStringLiteral("Not Found"));
    case ProviderFailure::rateLimited:
        // In seconds. This is the one failure that also sets a header of its own.
        response.set_header("Retry-After", "30");
        return providerError(api, response, 429,
                             google ? QStringLiteral("rateLimitExceeded") : QStringLiteral("TooManyRequests"),
                             QStringLiteral("Rate Limit Exceeded"));
    case ProviderFailure::serverError:
        // Both APIs answer the same HTML page here, so a client cannot count on an error body
        // being JSON.
        response.status = 500;
        response.set_content(calendarErrorPage(), "text/html; charset=UTF-8");
        return;
    case ProviderFailure::nonJsonSuccess:
        // The status is the one a created event gets from the same API, so only the body tells
        // this answer from a real success.
        response.status = google ? 200 : 201;
        response.set_content("<html><body>OK</body></html>", "text/html");
        return;
    }
}

namespace {

// The caller must hold the state's mutex, since the queue is read and shortened here. An API with
// nothing scripted gets an empty queue from operator[] and yields nullopt.
std::optional<ProviderFailure> takeFailure(CalendarState &state, CalendarApi api)
{
    std::deque<ProviderFailure> &queue = state.failures[api];
    if (queue.empty())
        return std::nullopt;
    const ProviderFailure failure = queue.front();
    queue.pop_front();
    return failure;
}

// Records the request and plays a scripted failure; true when the request is answered.
bool admit(DevBackend &backend, CalendarApi api, const httplib::Request &request, httplib::Response &response,
           int &serial)
{
    const std::shared_ptr<CalendarState> state = g_calendars.of(backend);
    std::optional<ProviderFailure> failure;
    {
        std::lock_guard lock(state->mutex);
        // Recorded before anything can refuse the request, so calendarRequests also lists those
        // answered with 401, 400 or a scripted failure. A body that does not parse is kept as an
        // empty object.
        state->requests.push_back({api, request.target, bearerOf(request), request.get_header_value("Prefer"),
                                   jsonBody(request).value_or(QJsonObject())});
        // Taken before the token is checked, so a request without a token uses up a scripted
        // failure too.
        failure = takeFailure(*state, api);
        serial = ++state->created;
    }
    // The reply is built after the lock is released; from here on only local copies are used.
    if (failure) {
        replyProviderFailure(api, *failure, response);
        return true;
    }
    if (!hasBearer(request)) {
        providerError(api, response, 401,
                      api == CalendarApi::google ? QStringLiteral("required")
                                                 : QStringLiteral("InvalidAuthenticationToken"),
                      QStringLiteral("Login Required."));
        return true;
    }
    return false;
}

// Missing keys, a value that is no object and an inner value that is no string all give an empty
// string, so callers need just one isEmpty test.
QString textAt(const QJsonObject &object, const char *key, const char *inner)
{
    return object.value(QLatin1String(key)).toObject().value(QLatin1String(inner)).toString();
}

// Builds the answer from a copy of the posted event, so unknown fields come back as sent while the
// server's own fields replace whatever the client supplied.
void createGoogleEvent(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    int serial = 0;
    if (admit(backend, CalendarApi::google, request, response, serial))
        return;
    const std::optional<QJsonObject> body = jsonBody(request);
    // Both times must be given as "dateTime". An all-day event that carries only "date" is
    // answered with 400.
    if (!body || textAt(*body, "start", "dateTime").isEmpty() || textAt(*body, "end", "dateTime").isEmpty())
        return googleError(response, 400, QStringLiteral("required"), QStringLiteral("Missing time."));
    const QString id = QStringLiteral("dev-event-%1").arg(serial);
    QJsonObject event = *body;
    event.insert(QStringLiteral("kind"), QStringLiteral("calendar#event"));
    event.insert(QStringLiteral("id"), id);
    event.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    event.insert(QStringLiteral("htmlLink"), QStringLiteral("https://calendar.google.example/event?eid=") + id);
    QJsonArray attendees;
    // Every attendee starts as not having answered, even if the client sent another status.
    for (const QJsonValue &attendee : body->value(QStringLiteral("attendees")).toArray()) {
        QJsonObject answered = attendee.toObject();
        answered.insert(QStringLiteral("responseStatus"), QStringLiteral("needsAction"));
        attendees.append(answered);
    }
    // With no attendees the field stays as posted, so an absent list is not turned into an empty
    // one.
    if (!attendees.isEmpty())
        event.insert(QStringLiteral("attendees"), attendees);
    // Removed from the copy so that an unanswered conference request is not echoed. It is still
    // read from the untouched body below, and an answered version is put back only if a link is
    // made.
    event.remove(QStringLiteral("conferenceData"));
    // Google reads a conference request only when the client says it understands conference data.
    const QJsonObject createRequest
        = body->value(QStringLiteral("conferenceData")).toObject().value(QStringLiteral("createRequest")).toObject();
    if (request.get_param_value("conferenceDataVersion") == "1"
        && textAt(createRequest, "conferenceSolutionKey", "type") == QLatin1String("hangoutsMeet")) {
        const QString meet = QStringLiteral("https://meet.google.example/dev-%1").arg(serial);
        event.insert(QStringLiteral("hangoutLink"), meet);
        // Starting from the client's request keeps its own fields, such as an id it sent, beside
        // the added status.
        QJsonObject answeredRequest = createRequest;
        answeredRequest.insert(QStringLiteral("status"),
                               QJsonObject{{QStringLiteral("statusCode"), QStringLiteral("success")}});
        event.insert(QStringLiteral("conferenceData"),
                     QJsonObject{{QStringLiteral("createRequest"), answeredRequest},
                                 {QStringLiteral("entryPoints"),
                                  QJsonArray{QJsonObject{{QStringLiteral("entryPointType"), QStringLiteral("video")},
                                                         {QStringLiteral("uri"), meet},
                                                         {QStringLiteral("label"), meet.mid(8)}},
                                             QJsonObject{{QStringLiteral("entryPointType"), QStringLiteral("phone")},
                                                         {QStringLiteral("uri"), QStringLiteral("tel:+1-555-0100")},
                                                         {QStringLiteral("pin"), QStringLiteral("123456")}}}},
                                 {QStringLiteral("conferenceId"), QStringLiteral("dev-%1").arg(serial)}});
    }
    DevBackend::replyJson(response, 200, event);
}

// Follows the same path as createGoogleEvent, with Graph's error format, its id style and status
// 201.
void createGraphEvent(DevBackend &backend, const httplib::Request &request, httplib::Response &response)
{
    int serial = 0;
    if (admit(backend, CalendarApi::graph, request, response, serial))
        return;
    const std::optional<QJsonObject> body = jsonBody(request);
    if (!body || textAt(*body, "start", "dateTime").isEmpty() || textAt(*body, "end", "dateTime").isEmpty())
        return graphError(response, 400, QStringLiteral("ErrorInvalidRequest"),
                          QStringLiteral("Missing start or end."));
    QJsonObject event = *body;
    event.insert(QStringLiteral("@odata.context"),
                 QStringLiteral("https://graph.microsoft.example/v1.0/$metadata#users('dev')/events/$entity"));
    event.insert(QStringLiteral("id"), QStringLiteral("AAMkDev%1").arg(serial));
    // The flag and the provider must both match. A request with the flag set but another provider
    // comes back with "isOnlineMeeting" false and a null meeting.
    const bool teams = body->value(QStringLiteral("isOnlineMeeting")).toBool()
        && body->value(QStringLiteral("onlineMeetingProvider")).toString() == QLatin1String("teamsForBusiness");
    event.insert(QStringLiteral("isOnlineMeeting"), teams);
    // Both arms are wrapped in QJsonValue because an object and the Null constant have no common
    // type for the conditional operator.
    event.insert(QStringLiteral("onlineMeeting"),
                 teams ? QJsonValue(
                     QJsonObject{{QStringLiteral("joinUrl"),
                                  QStringLiteral("https://teams.microsoft.example/l/meetup-join/dev-%1").arg(serial)}})
                       : QJsonValue(QJsonValue::Null));
    DevBackend::replyJson(response, 201, event);
}

} // namespace

// Always returns exactly 2048 bytes. The closing tags take 14 of them, so the rest is padded to
// 2034 before they are added.
std::string calendarErrorPage()
{
    std::string page
        = "<!DOCTYPE html><html lang=en><head><title>Error 500 (Server Error)!!1</title></head><body>"
          "<p><b>500.</b> <ins>That\xe2\x80\x99s an error.</ins></p><p>There was an error. Please try again later."
          " <ins>That\xe2\x80\x99s all we know.</ins></p>";
    // Each padding comment adds 16 bytes, so the loop can overshoot by up to 15. The resize below
    // cuts that off, possibly in the middle of a comment.
    while (page.size() < 2048 - 14)
        page += "<!-- padding -->";
    page.resize(2048 - 14, ' ');
    return page + "</body></html>";
}

// Adds to the end of the queue, so several calls play in the order they were made and an empty
// list changes nothing.
void scriptCalendarFailures(DevBackend &backend, CalendarApi api, std::vector<ProviderFailure> failures)
{
    g_calendars.with(backend, [&](CalendarState &state) {
        state.failures[api].insert(state.failures[api].end(), failures.begin(), failures.end());
    });
}

// Returns a copy, which later requests do not change.
std::vector<RecordedCalendarRequest> calendarRequests(DevBackend &backend)
{
    std::vector<RecordedCalendarRequest> requests;
    g_calendars.with(backend, [&](CalendarState &state) { requests = state.requests; });
    return requests;
}

void registerCalendarRoutes(DevBackend &backend)
{
    // The state is created before the handlers that look it up are registered. They capture a
    // plain pointer to the backend, so it must stay alive at the same address while the server can
    // call them.
    g_calendars.create(backend);
    DevBackend *self = &backend;
    backend.server().Post("/calendar/v3/calendars/primary/events",
                          [self](const httplib::Request &q, httplib::Response &r) { createGoogleEvent(*self, q, r); });
    backend.server().Post("/v1.0/me/events",
                          [self](const httplib::Request &q, httplib::Response &r) { createGraphEvent(*self, q, r); });
}

} // namespace quillstead::devbackend
