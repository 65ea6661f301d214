/*
 * Serves browser hand-off sessions out of memory kept per backend. Every request enters through
 * serve, which checks the bearer token, locks the shared state, takes one scripted answer and
 * passes the locked session to one of the five reply functions. The functions at the end script
 * answers, push frames and read back what arrived, all on that same state. A frame request may
 * sleep on the condition variable until a push raises its session's number. registerHandoffRoutes
 * creates the state that the other functions look up.
 */
#include "tools/devbackend/HandoffRoutes.h"

#include "tools/devbackend/TransportRouteSupport.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>

namespace quillstead::devbackend {

namespace {

using namespace transport;

// Made with these defaults the first time its id is looked up in the map, by a request or by a
// test function.
struct Session
{
    // Starts at 1 so that a frame request with since=0, or without since, gets a picture at once.
    qint64 seq = 1;
    // Counts events, not batches: a batch of 3 and then one of 2 leave it at 5.
    qint64 inputSeq = 0;
    bool ended = false;
    // Stays at 1 after the first accepted end, because serve turns later calls away before
    // replyEnd can run.
    int endCount = 0;
    // Input batches still to be refused as typed into a password field.
    int passwordFieldBatches = 0;
    std::vector<QJsonArray> batches;
};

struct HandoffState
{
    // Held by serve for the whole request, except while replyFrame sleeps in wait_for.
    std::mutex mutex;
    // Shared by all sessions, so a waiter has to check its own session's number after each
    // wake-up.
    std::condition_variable newFrame;
    // One queue for all sessions and routes, used up in arrival order.
    std::deque<HandoffScript> scripts;
    // A std::map keeps references to its elements valid when others are inserted. replyFrame
    // relies on this: it keeps its Session reference while the lock is released and other ids may
    // be added.
    std::map<QString, Session> sessions;
    int frameBytes = 4096;
};

PerBackend<HandoffState> g_handoffs;

// A 1x1 grey baseline JPEG; comment segments go right after its start marker.
const unsigned char tinyJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09, 0x09,
    0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F, 0x1E, 0x1D,
    0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29, 0x2C, 0x30, 0x31,
    0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF, 0xC0, 0x00, 0x0B, 0x08,
    0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
    0x09, 0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04,
    0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
    0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24,
    0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35,
    0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5,
    0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xDA, 0x00, 0x08,
    0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xD2, 0xCF, 0x20, 0xFF, 0xD9,
};

// Call with the mutex held. The front script is used up even when the route has no use for it:
// badSeqHeader taken by a status call changes nothing there and is gone for the next frame.
std::optional<HandoffScript> takeScript(HandoffState &state)
{
    if (state.scripts.empty())
        return std::nullopt;
    const HandoffScript script = state.scripts.front();
    state.scripts.pop_front();
    return script;
}

// The status a script answers with instead of the route, if any.
std::optional<int> statusOf(std::optional<HandoffScript> script)
{
    if (!script)
        return std::nullopt;
    switch (*script) {
    case HandoffScript::notFound:
        return 404;
    case HandoffScript::badGateway:
        return 502;
    case HandoffScript::serverError:
        return 500;
    case HandoffScript::unauthorized:
        return 401;
    // The remaining scripts alter a reply's content, so the route itself has to run and look at
    // them.
    default:
        return std::nullopt;
    }
}

using Route = void (*)(HandoffState &, std::unique_lock<std::mutex> &, Session &, const QString &,
                       std::optional<HandoffScript>, const httplib::Request &, httplib::Response &);

// Only the id and the frame number vary. "active" can be fixed because serve has already answered
// 404 for an ended session.
void replyStatus(HandoffState &, std::unique_lock<std::mutex> &, Session &session, const QString &id,
                 std::optional<HandoffScript>, const httplib::Request &, httplib::Response &response)
{
    DevBackend::replyJson(
        response, 200,
        {{QStringLiteral("handoff_id"), id},
         {QStringLiteral("active"), true},
         {QStringLiteral("url"), QStringLiteral("https://login.quillstead.test/sign-in")},
         {QStringLiteral("reason"), QStringLiteral("captcha")},
         {QStringLiteral("seq"), session.seq},
         {QStringLiteral("viewport"), QJsonObject{{QStringLiteral("width"), 1366}, {QStringLiteral("height"), 768}}},
         {QStringLiteral("started_at"), QStringLiteral("2026-03-04T16:20:00Z")},
         {QStringLiteral("expires_at"), QStringLiteral("2026-03-04T16:35:00Z")}});
}

// A long poll. With seq at 3, since=2 is answered at once, while since=3&wait=2000 sleeps until a
// push makes it 4, or gives 204 after two seconds.
void replyFrame(HandoffState &state, std::unique_lock<std::mutex> &lock, Session &session, const QString &,
                std::optional<HandoffScript> script, const httplib::Request &request, httplib::Response &response)
{
    // toLongLong yields 0 for absent or non-numeric text, which asks for whatever frame is
    // current.
    const qint64 since = QByteArray::fromStdString(request.get_param_value("since")).toLongLong();
    // Held at most 5 s whatever is asked, so a stopping stand-in never waits long.
    const qint64 wait
        = std::clamp<qint64>(QByteArray::fromStdString(request.get_param_value("wait")).toLongLong(), 0, 5000);
    // wait_for releases the mutex while it sleeps, so pushes and other requests can proceed. The
    // predicate sends the thread back to sleep after a spurious wake-up or a push to another
    // session.
    if (session.seq <= since)
        state.newFrame.wait_for(lock, std::chrono::milliseconds(wait), [&] { return session.seq > since; });
    // Needed again because the wait also ends by timeout.
    if (session.seq <= since) {
        response.status = 204;
        return;
    }
    response.status = 200;
    // Comparing an empty optional with a value is false, so without a script the true number goes
    // out.
    response.set_header("X-Handoff-Seq", script == HandoffScript::badSeqHeader ? "12a" : std::to_string(session.seq));
    response.set_header("X-Handoff-Url",
                        script == HandoffScript::badUrlEscape
                            ? "https%3A%2F%2Flogin.quillstead.test%2Fa%zzb"
                            : "https%3A%2F%2Flogin.quillstead.test%2Fsign-in%3Fstep%3D2");
    response.set_header("X-Handoff-Width", "1366");
    response.set_header("X-Handoff-Height", "768");
    response.set_content(generatedHandoffJpeg(session.seq, state.frameBytes).toStdString(), "image/jpeg");
}

// Only a well-formed batch is recorded and counted. A 400 leaves the session as it was, though
// serve has already used up a script for the request.
void replyInput(HandoffState &, std::unique_lock<std::mutex> &, Session &session, const QString &,
                std::optional<HandoffScript> script, const httplib::Request &request, httplib::Response &response)
{
    const auto body = jsonBody(request);
    if (!body || !body->value(u"events").isArray())
        return replyError(response, 400, QStringLiteral("expected {\"events\": [...]}"));
    const QJsonArray events = body->value(u"events").toArray();
    // 50 events pass, 51 are refused whole.
    if (events.size() > 50)
        return replyError(response, 400, QStringLiteral("at most 50 events"));
    // Recorded before the outcome is chosen, so handoffInputBatches also lists batches answered as
    // blocked or with plain text.
    session.batches.push_back(events);
    session.inputSeq += events.size();
    // One pending refusal is spent per batch, and it replaces whatever script serve took,
    // including notJsonReply.
    if (session.passwordFieldBatches > 0) {
        --session.passwordFieldBatches;
        script = HandoffScript::passwordField;
    }
    if (script == HandoffScript::notJsonReply) {
        response.set_content("accepted", "text/plain");
        return;
    }
    // The number already includes this batch, even a blocked one: a first batch of 3 events is
    // answered with seq 3.
    QJsonObject reply{{QStringLiteral("ok"), script != HandoffScript::passwordField},
                      {QStringLiteral("seq"), session.inputSeq}};
    if (script == HandoffScript::passwordField)
        reply.insert(QStringLiteral("blocked"), QStringLiteral("password_field"));
    DevBackend::replyJson(response, 200, reply);
}

void replyCheck(HandoffState &, std::unique_lock<std::mutex> &, Session &, const QString &,
                std::optional<HandoffScript> script, const httplib::Request &, httplib::Response &response)
{
    if (script == HandoffScript::notJsonReply) {
        response.set_content("<html>", "text/html");
        return;
    }
    if (script == HandoffScript::pendingCheck)
        return DevBackend::replyJson(
            response, 200, {{QStringLiteral("pending"), true}, {QStringLiteral("kind"), QStringLiteral("captcha")}});
    DevBackend::replyJson(response, 200, {{QStringLiteral("pending"), false}});
}

void replyEnd(HandoffState &state, std::unique_lock<std::mutex> &, Session &session, const QString &,
              std::optional<HandoffScript>, const httplib::Request &request, httplib::Response &response)
{
    // A byte comparison, not a JSON one: "{ }" gets 400 and leaves the session open.
    if (request.body != "{}")
        return replyError(response, 400, QStringLiteral("expected {}"));
    session.ended = true;
    ++session.endCount;
    state.newFrame.notify_all();
    DevBackend::replyJson(response, 200, {{QStringLiteral("ok"), true}});
}

// The order of the checks matters: a request without a token uses up no script and opens no
// session.
void serve(const std::shared_ptr<HandoffState> &state, Route route, const httplib::Request &request,
           httplib::Response &response)
{
    if (!hasBearer(request))
        return replyError(response, 401, QStringLiteral("missing bearer token"));
    const QString id = QString::fromStdString(request.matches[1].str());
    std::unique_lock lock(state->mutex);
    const std::optional<HandoffScript> script = takeScript(*state);
    // Answered before the lookup below, so a scripted status neither opens a session nor touches
    // one.
    if (const std::optional<int> status = statusOf(script))
        return replyError(response, *status, QStringLiteral("scripted"));
    // operator[] opens the session when the id is new.
    Session &session = state->sessions[id];
    if (session.ended)
        return replyError(response, 404, QStringLiteral("no such hand-off"));
    // The lock is passed along so that replyFrame can wait on it; the other routes keep it until
    // serve returns.
    route(*state, lock, session, id, script, request, response);
}

} // namespace

// Pads the tiny image with JPEG comment segments, which decoders skip. A size below the tiny image
// returns it unpadded, and a last gap of 1 to 4 bytes stays unfilled, since a segment costs 4
// bytes before any text.
QByteArray generatedHandoffJpeg(qint64 seq, int bytes)
{
    QByteArray jpeg(reinterpret_cast<const char *>(tinyJpeg), sizeof(tinyJpeg));
    QByteArray comments;
    const QByteArray label = "frame " + QByteArray::number(seq) + " ";
    qint64 missing = qint64(bytes) - jpeg.size();
    while (missing > 4) {
        // The 16-bit length field counts its own two bytes, so 65535 - 2 = 65533 is the longest
        // text. A gap of 70000 takes one full segment of 65537 bytes, then one of 4463.
        const int payload = int(std::min<qint64>(missing - 4, 65533));
        // Repeats the label past the needed length and cuts it: "frame 7 " has 8 bytes, so 20
        // bytes need 3 copies, cut from 24.
        QByteArray text = label.repeated(payload / label.size() + 1).left(payload);
        comments += QByteArray("\xFF\xFE", 2);
        // The length goes high byte first: a text of 2996 bytes gives 2998, written as 0x0B 0xB6.
        comments += char((payload + 2) >> 8);
        comments += char((payload + 2) & 0xFF);
        comments += text;
        missing -= payload + 4;
    }
    return jpeg.left(2) + comments + jpeg.mid(2);
}

// Appends, so scripts not yet used are still played first.
void scriptHandoffAnswers(DevBackend &backend, std::vector<HandoffScript> scripts)
{
    g_handoffs.with(backend, [&](HandoffState &state) {
        state.scripts.insert(state.scripts.end(), scripts.begin(), scripts.end());
    });
}

// Also opens an unseen session, whose number then goes from 1 to 2. notify_all is needed because
// the waiters of all sessions share one condition variable.
void pushHandoffFrame(DevBackend &backend, const QString &id)
{
    g_handoffs.with(backend, [&](HandoffState &state) {
        ++state.sessions[id].seq;
        state.newFrame.notify_all();
    });
}

void setHandoffFrameBytes(DevBackend &backend, int bytes)
{
    g_handoffs.with(backend, [&](HandoffState &state) { state.frameBytes = bytes; });
}

// Returns a copy, which later input does not change. An unknown id gives an empty list and opens
// that session.
std::vector<QJsonArray> handoffInputBatches(DevBackend &backend, const QString &id)
{
    std::vector<QJsonArray> batches;
    g_handoffs.with(backend, [&](HandoffState &state) { batches = state.sessions[id].batches; });
    return batches;
}

// Calls add up: two of them refuse the next two batches.
void refuseHandoffInputAsPasswordField(DevBackend &backend, const QString &id)
{
    g_handoffs.with(backend, [&](HandoffState &state) { ++state.sessions[id].passwordFieldBatches; });
}

int handoffEndCount(DevBackend &backend, const QString &id)
{
    int count = 0;
    g_handoffs.with(backend, [&](HandoffState &state) { count = state.sessions[id].endCount; });
    return count;
}

void registerHandoffRoutes(DevBackend &backend)
{
    const auto state = g_handoffs.create(backend);
    httplib::Server &server = backend.server();
    // Each handler holds its own shared pointer, so the state lives as long as the routes do.
    const auto bind = [state](Route route) {
        return [state, route](const httplib::Request &request, httplib::Response &response) {
            serve(state, route, request, response);
        };
    };
    // A pattern has to match the whole path and the id allows no slash, so this route does not
    // catch the ".../frame" or ".../check" calls.
    server.Get(R"(/v1/browser-handoff/([A-Za-z0-9_-]+))", bind(&replyStatus));
    server.Get(R"(/v1/browser-handoff/([A-Za-z0-9_-]+)/frame)", bind(&replyFrame));
    server.Post(R"(/v1/browser-handoff/([A-Za-z0-9_-]+)/input)", bind(&replyInput));
    server.Get(R"(/v1/browser-handoff/([A-Za-z0-9_-]+)/check)", bind(&replyCheck));
    server.Post(R"(/v1/browser-handoff/([A-Za-z0-9_-]+)/end)", bind(&replyEnd));
}

} // namespace quillstead::devbackend
