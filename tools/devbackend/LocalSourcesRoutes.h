#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <string>

namespace quillstead::devbackend {

class DevBackend;

// The uploads of this computer's calendars and reminders, below the contacts base:
// "POST /v1/calendar/local/sync" and "POST /v1/reminders/sync". Each needs a bearer token (401
// otherwise) and a body with "manifest_hash" (400 otherwise); bodies are recorded on arrival and
// answered 200 {"ok":true} unless a failure is scripted or the route is held.
enum class LocalSourcesRoute { calendar, reminders };

void registerLocalSourcesRoutes(DevBackend &backend);
// The next call of the route answers `status` with `text` as its body.
void failLocalSourcesSyncOnce(DevBackend &backend, LocalSourcesRoute route, int status, const std::string &text);
// While held, the route's requests wait (recorded already) until released; release answers them as usual.
void holdLocalSourcesSync(DevBackend &backend, LocalSourcesRoute route, bool held);
QList<QJsonObject> localSourcesSyncBodies(const DevBackend &backend, LocalSourcesRoute route);
// The Authorization header of each request, in order.
QList<QString> localSourcesSyncTokens(const DevBackend &backend, LocalSourcesRoute route);

} // namespace quillstead::devbackend
