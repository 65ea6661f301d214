#pragma once

#include "tools/devbackend/TransportRouteSupport.h"

#include <httplib.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillstead::devbackend {

// One answer a test scripts for a route: a status and a raw body (any text, JSON or not).
struct ScriptedAnswer
{
    int status = 200;
    std::string body;
    // The connection closes after the headers, before any of the body. Qt reads that as an empty
    // answer, so it fails the calls that decode a body and passes those that read none.
    bool dropConnection = false;

    static ScriptedAnswer dropped() { return ScriptedAnswer{200, "{}", true}; }
};

// Scripted answers per key (a route, or a route and an id), played in order before the route's
// own answer. Thread-safe: the server answers on its own threads.
class ScriptedAnswers
{
public:
    void script(const std::string &key, std::vector<ScriptedAnswer> answers)
    {
        std::lock_guard lock(m_mutex);
        auto &queue = m_queues[key];
        queue.insert(queue.end(), answers.begin(), answers.end());
    }

    // Plays the next scripted answer of `key`; false when none is left.
    bool play(const std::string &key, httplib::Response &response)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_queues.find(key);
        if (it == m_queues.end() || it->second.empty())
            return false;
        const ScriptedAnswer answer = it->second.front();
        it->second.pop_front();
        response.status = answer.status;
        if (answer.dropConnection) {
            // Headers only: the body never comes.
            response.set_content_provider(answer.body.size() + 1, "application/json",
                                          [](size_t, size_t, httplib::DataSink &) { return false; });
            return true;
        }
        response.set_content(answer.body, "application/json");
        return true;
    }

    // What every scripted route does first: the next scripted answer of `key`, else 401 without a
    // bearer token. True when the request is answered.
    bool playOrRefuse(const std::string &key, const httplib::Request &request, httplib::Response &response)
    {
        if (play(key, response))
            return true;
        if (transport::hasBearer(request))
            return false;
        transport::replyError(response, 401, QStringLiteral("missing bearer token"));
        return true;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::deque<ScriptedAnswer>> m_queues;
};

} // namespace quillstead::devbackend
