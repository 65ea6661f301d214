/*
 * Adapts the streaming client to the turn interfaces: stream() starts a client stream and returns
 * it wrapped in ClientEvents, which forwards each read to it.
 */
#include "app/Chat/ChatTurnSource.h"

#include "core/Chat/Model/ChatMessage.h"

namespace quillstead {

namespace {

class ClientEvents final : public ChatTurnEvents
{
public:
    explicit ClientEvents(ChatStreamingClient::EventStream stream)
        : m_stream(std::move(stream))
    {
    }
    // Returns the stream's own task without a coroutine in between, so its errors reach the
    // awaiting caller unchanged.
    QCoro::Task<std::optional<ChatStreamEvent>> next() override { return m_stream.next(); }
    std::optional<ChatStreamEvent> takeReady() override { return m_stream.takeReady(); }

private:
    // Held by value: destroying the wrapper destroys the stream with it.
    ChatStreamingClient::EventStream m_stream;
};

} // namespace

std::unique_ptr<ChatTurnEvents> StreamingClientTurnSource::stream(const QString &sessionId,
                                                                  const QList<ChatMessage> &history,
                                                                  const QStringList &attachmentIds,
                                                                  const QStringList &extraSystemMessages,
                                                                  CancellationToken token)
{
    return std::make_unique<ClientEvents>(
        m_client.stream(sessionId, history, attachmentIds, extraSystemMessages, std::move(token)));
}

} // namespace quillstead
