#pragma once

#include "tools/devbackend/CalendarRoutes.h"

#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// Microsoft Graph mail on the provider host (tests point the Graph host at the stand-in):
//   POST /v1.0/me/sendMail                  202 without a body for a message with a recipient
//   POST /v1.0/me/messages/<id>/reply       202 for a message added with addGraphMessage, else 404
//        "ErrorItemNotFound"
// Both need "Authorization: Bearer <token>" (401 "InvalidAuthenticationToken" without one) and a
// JSON object (400 "ErrorInvalidRequest" otherwise). Scripted failures are played first, per route,
// in Graph's formats (those of the calendar's Graph side).
void registerGraphMailRoutes(DevBackend &backend);

enum class GraphMailRoute { sendMail, reply };

void scriptGraphMailFailures(DevBackend &backend, GraphMailRoute route, std::vector<ProviderFailure> failures);
// A message the mailbox holds: replies to it succeed. Ids as Graph gives them (decoded).
void addGraphMessage(DevBackend &backend, const QString &messageId);

// Every request the routes saw, accepted or not, in arrival order.
struct RecordedGraphMail
{
    GraphMailRoute route;
    std::string target;    // the raw request target, still encoded
    QString messageId;     // the reply's id as the route decoded it; empty for sendMail
    std::string bearer;    // the token after "Bearer "
    std::string prefer;    // the Prefer header, empty when absent
    QJsonObject body;      // empty when it was not a JSON object
    bool accepted = false; // answered 202
};
std::vector<RecordedGraphMail> graphMailRequests(DevBackend &backend);

} // namespace quillstead::devbackend
