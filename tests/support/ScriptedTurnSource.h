#pragma once

// A chat turn source that plays scripted events, for tests of the chat view model and its benchmark.
// Header-only: the app tests and the benchmark include it; the support library does not link the app.

#include "app/Chat/ChatTurnSource.h"
#include "core/Chat/Model/ChatMessage.h"
#include "core/Services/Async/Completion.h"

#include <deque>
#include <memory>
#include <vector>

namespace quillstead::test {

// One step of a scripted turn: an event, a thrown error, or a pause the test releases.
struct TurnStep
{
    std::optional<ChatStreamEvent> event;
    std::exception_ptr error;
    std::shared_ptr<Completion<bool>> pause;

    static TurnStep of(ChatStreamEvent event) { return {std::move(event), nullptr, nullptr}; }
    template <typename E>
    static TurnStep fails(E error)
    {
        return {std::nullopt, std::make_exception_ptr(std::move(error)), nullptr};
    }
    // Waits until the completion is completed (the test's release) or the turn is cancelled.
    static TurnStep waitFor(std::shared_ptr<Completion<bool>> gate) { return {std::nullopt, nullptr, std::move(gate)}; }
};

class ScriptedTurnSource final : public ChatTurnSource
{
public:
    struct Request
    {
        QString sessionId;
        QList<ChatMessage> history;
        QStringList attachmentIds;
        QStringList extraSystemMessages;
        CancellationToken token;
    };

    bool configured = true;
    // One script per turn, taken in order; a turn without a script ends at once with no events.
    std::deque<std::vector<TurnStep>> scripts;
    QList<Request> requests;

    bool isConfigured() const override { return configured; }

    std::unique_ptr<ChatTurnEvents> stream(const QString &sessionId, const QList<ChatMessage> &history,
                                           const QStringList &attachmentIds, const QStringList &extraSystemMessages,
                                           CancellationToken token) override
    {
        requests.append({sessionId, history, attachmentIds, extraSystemMessages, token});
        std::vector<TurnStep> steps;
        if (!scripts.empty()) {
            steps = std::move(scripts.front());
            scripts.pop_front();
        }
        return std::make_unique<Events>(std::move(steps), std::move(token));
    }

private:
    class Events final : public ChatTurnEvents
    {
    public:
        Events(std::vector<TurnStep> steps, CancellationToken token)
            : m_steps(std::move(steps))
            , m_token(std::move(token))
        {
        }

        QCoro::Task<std::optional<ChatStreamEvent>> next() override
        {
            // Like the streaming client: a cancelled turn ends with OperationCancelled.
            while (m_next < m_steps.size()) {
                TurnStep step = std::move(m_steps[m_next++]);
                if (m_token.isCancelled())
                    throw OperationCancelled();
                if (step.pause) {
                    auto gate = step.pause;
                    CancellationRegistration registration = m_token.onCancelled([gate] { gate->complete(false); });
                    co_await gate->wait();
                    if (m_token.isCancelled())
                        throw OperationCancelled();
                    continue;
                }
                if (step.error)
                    std::rethrow_exception(step.error);
                co_return std::move(step.event);
            }
            if (m_token.isCancelled())
                throw OperationCancelled();
            co_return std::nullopt;
        }

        // A plain event is there at once, as a network read's are; pauses, errors, the end and a
        // cancelled turn go through next().
        std::optional<ChatStreamEvent> takeReady() override
        {
            if (m_next >= m_steps.size() || m_token.isCancelled())
                return std::nullopt;
            TurnStep &step = m_steps[m_next];
            if (step.pause || step.error || !step.event)
                return std::nullopt;
            ++m_next;
            return std::move(step.event);
        }

    private:
        std::vector<TurnStep> m_steps;
        std::size_t m_next = 0;
        CancellationToken m_token;
    };
};

} // namespace quillstead::test
