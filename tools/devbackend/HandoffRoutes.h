#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <vector>

namespace quillstead::devbackend {

class DevBackend;

// The instance host's browser hand-off, served on the stand-in's own address: GET
// "/v1/browser-handoff/<id>" (status), GET ".../frame?since=&wait=" (a generated JPEG with the
// x-handoff-seq, -url, -width and -height headers, or 204 when no frame newer than `since` came
// within the wait), POST ".../input" (batches recorded, {"ok":true,"seq":n}), GET ".../check"
// ({"pending":false}) and POST ".../end" (the session ends: every later call on it answers 404).
// A session opens on first sight of its id; every call needs a bearer token (else 401).
void registerHandoffRoutes(DevBackend &backend);

// One scripted deviation, used by the next hand-off request of any kind.
enum class HandoffScript {
    notFound,      // 404
    badGateway,    // 502
    serverError,   // 500
    unauthorized,  // 401
    badSeqHeader,  // a frame whose x-handoff-seq is no decimal integer
    badUrlEscape,  // a frame whose x-handoff-url holds a malformed percent escape
    passwordField, // an input reply {"ok":false,"seq":n,"blocked":"password_field"}
    notJsonReply,  // an input or check reply that is not JSON
    pendingCheck,  // a check reply {"pending":true,"kind":"captcha"}
};

void scriptHandoffAnswers(DevBackend &backend, std::vector<HandoffScript> scripts);
// A new frame of the session: waiting frame requests get it at once.
void pushHandoffFrame(DevBackend &backend, const QString &id);
// The generated frames' size in bytes (about 4 KB unless set).
void setHandoffFrameBytes(DevBackend &backend, int bytes);
// The input batches the session received, in order: each the "events" list as sent.
std::vector<QJsonArray> handoffInputBatches(DevBackend &backend, const QString &id);
int handoffEndCount(DevBackend &backend, const QString &id);
// The session's next input batch is answered as typed into a password field (frames and other
// requests meanwhile are not affected, unlike a script).
void refuseHandoffInputAsPasswordField(DevBackend &backend, const QString &id);

// A valid JPEG of about `bytes` bytes (a tiny image padded with comment segments) naming `seq`.
QByteArray generatedHandoffJpeg(qint64 seq, int bytes);

} // namespace quillstead::devbackend
