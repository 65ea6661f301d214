#pragma once

// For tests that act while a request is under way: a loopback route whose answers wait until the
// test releases them, and calls started in the background whose outcome the test collects.

#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFixtures.h"

#include <QCoro/QCoroTask>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillstead::test {

// The route's requests are recorded on arrival (LoopbackServer::count) and each waits for the
// answer released for it, in arrival order. What is still held when this goes answers 503.
class HeldAnswers
{
public:
    HeldAnswers(LoopbackServer &server, const std::string &method, const std::string &path)
    {
        server.handle(method, path, [this](const httplib::Request &, httplib::Response &response) {
            std::unique_lock lock(m_mutex);
            const size_t index = m_arrived++;
            m_changed.wait(lock, [this, index] { return m_stopping || index < m_answers.size(); });
            const ScriptedResponse answer
                = index < m_answers.size() ? m_answers[index] : ScriptedResponse::json(503, "{}");
            response.status = answer.status;
            response.set_content(answer.body, answer.contentType);
        });
    }
    ~HeldAnswers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
    }
    HeldAnswers(const HeldAnswers &) = delete;
    HeldAnswers &operator=(const HeldAnswers &) = delete;

    // The answer of the next request held or still to come.
    void release(ScriptedResponse answer)
    {
        {
            std::lock_guard lock(m_mutex);
            m_answers.push_back(std::move(answer));
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ScriptedResponse> m_answers;
    size_t m_arrived = 0;
    bool m_stopping = false;
};

template <typename T>
struct BackgroundCall
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;

    // What the call threw as E; nothing when it succeeded or threw something else.
    template <typename E>
    std::optional<E> failure() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &failed) {
            return failed;
        } catch (...) {
        }
        return std::nullopt;
    }
};

// Keeps every call it started, and what the call fills, until it goes.
class BackgroundCalls
{
public:
    template <typename T>
    std::shared_ptr<BackgroundCall<T>> start(QCoro::Task<T> task)
    {
        auto call = std::make_shared<BackgroundCall<T>>();
        m_kept.push_back(call);
        m_tasks.push_back(collect(std::move(task), call.get()));
        return call;
    }

    // Drives the event loop until the call ended (what the loopback peer takes: a few ms).
    template <typename T>
    static bool finish(const BackgroundCall<T> &call)
    {
        return processEventsUntil([&call] { return call.done; });
    }

private:
    // A free coroutine, parameters by value: see Async.h.
    template <typename T>
    static QCoro::Task<void> collect(QCoro::Task<T> task, BackgroundCall<T> *into)
    {
        try {
            T value = co_await std::move(task);
            into->value = std::move(value);
        } catch (...) {
            into->error = std::current_exception();
        }
        into->done = true;
    }

    std::vector<std::shared_ptr<void>> m_kept;
    std::vector<QCoro::Task<void>> m_tasks;
};

} // namespace quillstead::test
