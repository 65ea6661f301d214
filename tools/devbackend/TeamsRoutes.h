#pragma once

#include "tools/devbackend/CalendarRoutes.h"

#include <QJsonObject>
#include <QString>

#include <string>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// Microsoft Graph's Teams chats on the provider host (tests point the Graph host at the stand-in):
//   GET  /v1.0/me                       {"id": the signed-in user's id ("me-user-id" unless set)}
//   GET  /v1.0/users/<address>          {"id"} for a user added with addTeamsUser, else 404
//   POST /v1.0/chats                    201 {"id"}: the one-to-one chat of the two members (the same
//                                       id for the same pair); 400 for another chat type, a member
//                                       count other than two, or a member without "user@odata.bind"
//   POST /v1.0/chats/<id>/messages      201 {"id"} into a chat the stand-in made, else 404
// Every route needs "Authorization: Bearer <token>" (401 "InvalidAuthenticationToken" without one);
// posts need a JSON object (400). Scripted failures are played first, per route, in Graph's formats.
void registerTeamsRoutes(DevBackend &backend);

enum class TeamsRoute { me, user, chats, messages };

void scriptTeamsFailures(DevBackend &backend, TeamsRoute route, std::vector<ProviderFailure> failures);
// A user of the tenant, found by its address (compared case-insensitively).
void addTeamsUser(DevBackend &backend, const QString &address, const QString &userId);
// The id the next created chat is given instead of its own (a hostile or odd id).
void setNextTeamsChatId(DevBackend &backend, const QString &chatId);

// Every request the routes saw, accepted or not, in arrival order.
struct RecordedTeamsRequest
{
    TeamsRoute route;
    std::string target; // the raw request target, still encoded
    std::string bearer; // the token after "Bearer "
    QJsonObject body;   // empty when there was none or it was not a JSON object
    int status = 0;     // the answer's status
};
std::vector<RecordedTeamsRequest> teamsRequests(DevBackend &backend);

} // namespace quillstead::devbackend
