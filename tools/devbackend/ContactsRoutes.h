#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The roster upload ("POST /v1/contacts/sync" below the contacts base) and the three directories on
// the provider hosts (tests point the People, Graph and Slack hosts at the stand-in):
// "GET /v1/people/me/connections" (pages by "pageToken"), "GET /v1.0/users" (pages by absolute
// "@odata.nextLink") and "GET /api/users.list" (pages by "cursor"). Every route needs a bearer
// token (401 otherwise); scripted answers, headers included, come first, one per request.
enum class ContactsRoute { contactsSync, people, graphUsers, slackUsers };

struct ContactsAnswer
{
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

void registerContactsRoutes(DevBackend &backend);
void scriptContactsAnswers(DevBackend &backend, ContactsRoute route, std::vector<ContactsAnswer> answers);
// The roster upload answers `status` to its n-th call (1-based), 200 {"ok":true} otherwise.
void failContactsSyncOnCall(DevBackend &backend, int call, int status = 500);
// Every body the roster upload received, in order.
QList<QJsonObject> contactsSyncBodies(const DevBackend &backend);

// The People connections, `pageSize` to a page; the page token is the index of the page's first person.
void setPeopleDirectory(DevBackend &backend, QList<QJsonObject> people, int pageSize);
// The Graph users, `pageSize` to a page. With `lastNextLink`, the last page names it as its next page
// (another host the client must never call).
void setGraphDirectory(DevBackend &backend, QList<QJsonObject> users, int pageSize, QString lastNextLink = {});
// The Slack members, `pageSize` to a page, cursors "c<index>". With `repeatCursor`, every page after
// the first names the first page's cursor again.
void setSlackDirectory(DevBackend &backend, QList<QJsonObject> members, int pageSize, bool repeatCursor = false);
// What each request of a route asked for: its path and query, still encoded.
QStringList contactsRequestTargets(const DevBackend &backend, ContactsRoute route);

} // namespace quillstead::devbackend
