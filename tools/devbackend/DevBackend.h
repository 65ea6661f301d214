#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillstead::devbackend {

// One request as the stand-in backend saw it.
struct SeenRequest
{
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    httplib::Params params;
};

// The loopback stand-in of the backend's HTTP interfaces, for integration tests and local runs.
// Each area registers its routes in registerRoutes(); state shared by routes lives here.
class DevBackend
{
public:
    DevBackend();
    ~DevBackend();
    DevBackend(const DevBackend &) = delete;
    DevBackend &operator=(const DevBackend &) = delete;

    // Listens on 127.0.0.1 (port 0 picks a free one) on a background thread; false on failure.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    QString baseUrl() const;

    std::vector<SeenRequest> requests() const;
    void clearRequests();

    httplib::Server &server() { return m_server; }

    static void replyJson(httplib::Response &response, int status, const QJsonObject &body);

private:
    void registerRoutes();

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_requests;
};

} // namespace quillstead::devbackend
