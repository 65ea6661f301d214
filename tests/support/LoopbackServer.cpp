/*
 * Runs an HTTP server on a thread of its own and answers from tables the test fills. A request
 * goes through `dispatch`, which records it and picks a handler, a script or the 404; `play` turns
 * a script into a response. The test's thread and the server's threads share the tables, the
 * request log and the stop flag, all under `m_mutex`. Stopping first wakes whatever waits in
 * `pause`, then joins the thread.
 */
#include "tests/support/LoopbackServer.h"

#include <memory>

namespace quillstead::test {

namespace {
// Matching is exact: "GET /v1/items" differs from "get /v1/items". The path comes from
// `request.path`, so a route is registered without its query.
std::string routeKey(const std::string &method, const std::string &path)
{
    return method + " " + path;
}
} // namespace

ScriptedResponse ScriptedResponse::json(int status, const std::string &body)
{
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// An empty `chunks` makes `play` send an ordinary empty body, and `cutAfterChunks` then has no
// effect.
ScriptedResponse ScriptedResponse::eventStream(std::vector<StreamChunk> chunks, int cutAfterChunks)
{
    ScriptedResponse response;
    response.contentType = "text/event-stream";
    response.chunks = std::move(chunks);
    response.cutAfterChunks = cutAfterChunks;
    return response;
}

// Names match in any letter case, as HTTP requires. A missing header and one with an empty value
// both give an empty string.
std::string RecordedRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return {};
}

LoopbackServer::LoopbackServer()
{
    auto handler
        = [this](const httplib::Request &request, httplib::Response &response) { dispatch(request, response); };
    const std::string any = R"(/.*)";
    m_server.Get(any, handler);
    m_server.Post(any, handler);
    m_server.Put(any, handler);
    m_server.Patch(any, handler);
    m_server.Delete(any, handler);
    // One request per connection: stopping then never waits out a client's keep-alive.
    m_server.set_keep_alive_max_count(1);
    // Binding before the thread starts fixes the port, so `url()` is valid once the constructor
    // returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    {
        // Set under the mutex `pause` waits with, so a waiter cannot check the flag, miss the
        // wake-up and sleep on.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

QUrl LoopbackServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

// A script added after the last one has begun repeating waits one more turn: with B repeating,
// adding C gives B once more, then C.
void LoopbackServer::enqueue(const std::string &method, const std::string &path, ScriptedResponse response)
{
    std::lock_guard lock(m_mutex);
    m_scripts[routeKey(method, path)].push_back(std::move(response));
}

void LoopbackServer::handle(const std::string &method, const std::string &path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[routeKey(method, path)] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LoopbackServer::count(const std::string &method, const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto &request : m_requests)
        n += (request.method == method && request.path == path) ? 1 : 0;
    return n;
}

// A handler takes precedence over scripts for the same route. Requests that end in a 404 are
// recorded too.
void LoopbackServer::dispatch(const httplib::Request &request, httplib::Response &response)
{
    const std::string key = routeKey(request.method, request.path);
    Handler handler;
    std::optional<ScriptedResponse> scripted;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(
            {request.method, request.path, request.target, request.body, request.headers, request.params});
        if (auto it = m_handlers.find(key); it != m_handlers.end()) {
            handler = it->second;
        } else if (auto script = m_scripts.find(key); script != m_scripts.end() && !script->second.empty()) {
            scripted = script->second.front();
            // The last script stays in the queue: A and B enqueued answer A, B, B.
            if (script->second.size() > 1)
                script->second.pop_front();
        }
    }
    // Runs with the mutex released: handlers and `play` may call `pause`, which locks it again,
    // and other requests go on meanwhile.
    if (handler) {
        handler(request, response);
    } else if (scripted) {
        play(*scripted, response);
    } else {
        response.status = 404;
        response.set_content(R"({"error":"not scripted"})", "application/json");
    }
}

void LoopbackServer::play(const ScriptedResponse &scripted, httplib::Response &response)
{
    if (scripted.delay.count() > 0 && !pause(scripted.delay))
        return;
    response.status = scripted.status;
    for (const auto &[name, value] : scripted.headers)
        response.set_header(name, value);
    if (scripted.chunks.empty()) {
        response.set_content(scripted.body, scripted.contentType);
        return;
    }
    // The provider runs after `play` has returned and `scripted` is gone, so it shares ownership
    // of the chunks and of its position.
    auto chunks = std::make_shared<std::vector<StreamChunk>>(scripted.chunks);
    auto next = std::make_shared<size_t>(0);
    const int cutAfter = scripted.cutAfterChunks;
    response.set_chunked_content_provider(scripted.contentType,
                                          [this, chunks, next, cutAfter](size_t, httplib::DataSink &sink) {
                                              // Checked before the normal end: with two chunks, a
                                              // cut after 2 sends both and still drops the
                                              // connection, while a cut after 3 is never reached
                                              // and the body ends properly.
                                              if (cutAfter >= 0 && *next >= static_cast<size_t>(cutAfter))
                                                  return false; // drops the connection without the terminating chunk
                                              if (*next >= chunks->size()) {
                                                  sink.done();
                                                  return true;
                                              }
                                              const StreamChunk &chunk = (*chunks)[(*next)++];
                                              if (chunk.pauseBefore.count() > 0 && !pause(chunk.pauseBefore))
                                                  return false;
                                              return sink.write(chunk.data.data(), chunk.data.size());
                                          });
}

} // namespace quillstead::test

namespace quillstead::test {

bool LoopbackServer::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // `wait_for` returns the predicate's value, so a full wait gives true and a stop, even one
    // before the call, gives false.
    return !m_stopped.wait_for(lock, duration, [this] { return m_stopping; });
}

} // namespace quillstead::test
