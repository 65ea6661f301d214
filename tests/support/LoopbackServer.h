#pragma once

#include <QByteArray>
#include <QUrl>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillstead::test {

// One piece of a streamed body, written after a pause.
struct StreamChunk
{
    std::string data;
    std::chrono::milliseconds pauseBefore{0};
};

// A scripted answer. With `chunks` the body is streamed chunk by chunk (chunked transfer);
// `cutAfterChunks` then drops the connection after that many chunks without ending the body.
struct ScriptedResponse
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<StreamChunk> chunks;
    int cutAfterChunks = -1;
    std::chrono::milliseconds delay{0}; // before the head is sent

    static ScriptedResponse json(int status, const std::string &body);
    static ScriptedResponse eventStream(std::vector<StreamChunk> chunks, int cutAfterChunks = -1);
};

struct RecordedRequest
{
    std::string method;
    std::string path;   // decoded
    std::string target; // as it arrived on the wire, query included
    std::string body;
    httplib::Headers headers;
    httplib::Params params;

    std::string header(const std::string &name) const;
};

// A loopback HTTP peer for client tests: records every request and plays scripted answers per
// method and path in order (the last one repeats). Unscripted routes answer 404.
class LoopbackServer
{
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    LoopbackServer();
    ~LoopbackServer();

    QUrl url(const QString &path = {}) const;
    int port() const { return m_port; }

    void enqueue(const std::string &method, const std::string &path, ScriptedResponse response);
    // A handler computes the answer itself; it runs on the server's thread.
    void handle(const std::string &method, const std::string &path, Handler handler);

    std::vector<RecordedRequest> requests() const;
    int count(const std::string &method, const std::string &path) const;

    // For handlers that stall: false when the server stopped first, so a stall never holds up
    // teardown.
    bool pause(std::chrono::milliseconds duration);

private:
    void dispatch(const httplib::Request &request, httplib::Response &response);
    void play(const ScriptedResponse &scripted, httplib::Response &response);

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping = false;
    std::map<std::string, std::deque<ScriptedResponse>> m_scripts;
    std::map<std::string, Handler> m_handlers;
    std::vector<RecordedRequest> m_requests;
};

} // namespace quillstead::test
