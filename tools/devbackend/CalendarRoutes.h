#pragma once

#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

namespace httplib {
struct Response;
}

namespace quillstead::devbackend {

class DevBackend;

// The provider calendar APIs on the stand-in host that tests point ProviderHosts at:
//   POST /calendar/v3/calendars/primary/events   Google Calendar: 200 with the event resource; with
//        "conferenceDataVersion=1" and a "hangoutsMeet" create request, a Meet link in "hangoutLink"
//        and "conferenceData.entryPoints" (video, then phone)
//   POST /v1.0/me/events                         Graph: 201 with the event; with "isOnlineMeeting" and
//        "teamsForBusiness", a Teams link in "onlineMeeting.joinUrl", else "onlineMeeting": null
// Both need "Authorization: Bearer <token>" (401 in the provider's error format without one) and a
// JSON object with a title, start and end (400 otherwise). Scripted failures are played first.
void registerCalendarRoutes(DevBackend &backend);

enum class CalendarApi {
    google,
    graph,
};

// One scripted answer, in the provider's own error format where it has one.
enum class ProviderFailure {
    unauthorized,   // 401
    forbidden,      // 403
    notFound,       // 404
    rateLimited,    // 429 with Retry-After
    serverError,    // 500 with an HTML page of 2 kB
    nonJsonSuccess, // 200 (Google) or 201 (Graph) whose body is not JSON
};

// The answer of one scripted failure in the API's own format (Graph mail shares Graph's).
void replyProviderFailure(CalendarApi api, ProviderFailure failure, httplib::Response &response);
// Graph's error envelope: {"error": {"code", "message", "innerError": {...}}}.
void replyGraphError(httplib::Response &response, int status, const QString &code, const QString &message);

void scriptCalendarFailures(DevBackend &backend, CalendarApi api, std::vector<ProviderFailure> failures);

// An event a route accepted, or refused for a scripted failure, in arrival order.
struct RecordedCalendarRequest
{
    CalendarApi api;
    std::string target; // the raw request target: path and query as sent
    std::string bearer; // the token after "Bearer "
    std::string prefer; // the Prefer header, empty when absent
    QJsonObject body;   // the posted event, empty when it was not a JSON object
};
std::vector<RecordedCalendarRequest> calendarRequests(DevBackend &backend);

// The error page body of the serverError failure (tests compare its first 256 bytes).
std::string calendarErrorPage();

} // namespace quillstead::devbackend
