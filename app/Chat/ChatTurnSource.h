#pragma once

// Where the events of a chat turn come from: the streaming client in the application, a script in
// tests and the benchmark.

#include "core/Chat/Transport/ChatStreamingClient.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace quillstead {

// The events of one turn. Read one at a time on the main thread.
class ChatTurnEvents
{
public:
    virtual ~ChatTurnEvents() = default;
    // The next event; nothing once the turn ended normally. Throws what ended it otherwise
    // (ChatStreamingClient::StreamError, OperationCancelled, ...).
    virtual QCoro::Task<std::optional<ChatStreamEvent>> next() = 0;
    // An event that is already there, taken without a suspension; nothing when the next one must
    // be awaited through next() (or the turn ended: next() tells how). A streamed reply arrives in
    // network reads of many events, and awaiting each one cost more than handling it.
    virtual std::optional<ChatStreamEvent> takeReady() { return std::nullopt; }
};

class ChatTurnSource
{
public:
    virtual ~ChatTurnSource() = default;

    virtual bool isConfigured() const = 0;
    // Starts the turn. Cancelling `token` ends it; dropping the events cancels it too.
    virtual std::unique_ptr<ChatTurnEvents> stream(const QString &sessionId, const QList<ChatMessage> &history,
                                                   const QStringList &attachmentIds,
                                                   const QStringList &extraSystemMessages, CancellationToken token)
        = 0;
};

// The user's cloud instance through ChatStreamingClient.
class StreamingClientTurnSource final : public ChatTurnSource
{
public:
    StreamingClientTurnSource() = default;
    explicit StreamingClientTurnSource(ChatStreamingClient client)
        : m_client(std::move(client))
    {
    }

    bool isConfigured() const override { return m_client.isConfigured(); }
    std::unique_ptr<ChatTurnEvents> stream(const QString &sessionId, const QList<ChatMessage> &history,
                                           const QStringList &attachmentIds, const QStringList &extraSystemMessages,
                                           CancellationToken token) override;

private:
    ChatStreamingClient m_client;
};

} // namespace quillstead
