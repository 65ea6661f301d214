#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

// One event of a streamed chat turn (ChatStreamingClient::Event), in production order.
struct ChatStreamEvent
{
    enum class Kind {
        delta,      // text: a piece of reply text
        error,      // text: an error the gateway reported inside the stream; the stream goes on
        toolUse,    // block: the decoded block of a "tool_use" event
        toolResult, // block: the decoded block of a "tool_result" event
        done,       // text: the whole reply; token counts; cutOff
        waking,     // the instance is not running and is being woken
    };

    Kind kind = Kind::delta;
    QString text;
    QJsonObject block;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    // done only: the body stopped without "[DONE]" and without a clean end (the connection broke
    // or stalled). The text is what arrived; the reply must be shown as cut off, not as complete.
    bool cutOff = false;
    // done only: the reply was longer than EventStreamReader::replyTextLimit. The text (and the
    // deltas before it) hold its beginning; the rest was not read.
    bool tooLong = false;

    static ChatStreamEvent delta(QString text);
    static ChatStreamEvent error(QString text);
    static ChatStreamEvent toolUse(QJsonObject block);
    static ChatStreamEvent toolResult(QJsonObject block);
    static ChatStreamEvent done(QString content, qint64 inputTokens, qint64 outputTokens, bool cutOff = false);
    static ChatStreamEvent waking();

    friend bool operator==(const ChatStreamEvent &, const ChatStreamEvent &) = default;
};

// Turns the body of a chat-completions event stream into events: bytes into lines, lines into
// blocks, blocks into deltas, tool events, gateway errors and one final done. Fed the body piece
// by piece as it arrives; a delta goes out as soon as its block's closing empty line is read.
class EventStreamReader
{
public:
    using Sink = std::function<void(ChatStreamEvent)>;

    // The most reply text one turn keeps, in UTF-16 units. The reply ends there (done says it was too
    // long) and what follows is not read, so a reply of any length takes bounded memory.
    static constexpr qsizetype replyTextLimit = qsizetype(1) << 20;
    // A line, or the data of one event, longer than this ends the reply the same way, dropped unread;
    // no model sends one.
    static constexpr qsizetype eventLimit = 4 * replyTextLimit;

    explicit EventStreamReader(Sink sink);

    // Reads one piece of the body. False once "[DONE]" has been handled or the reply passed a
    // limit: the rest of this piece and every later piece are to be ignored.
    bool feed(QByteArrayView piece);
    // The body has ended: handles a last line without a line feed and a block without a closing
    // empty line, then sends the final done unless "[DONE]" already did. `cleanEnd` says whether
    // the transport ended the body cleanly; without it and without "[DONE]" the done is cut off.
    void finish(bool cleanEnd);

    bool sawDone() const { return m_doneSeen; }
    // A "data:" line was read: the body is an event stream. A captive portal's page, a filter's
    // answer or another service's JSON has none.
    bool sawData() const { return m_sawData; }
    bool tooLong() const { return m_tooLong; }
    qint64 totalBytes() const { return m_totalBytes; }
    qint64 lines() const { return m_lines; }
    const QString &replyText() const { return m_replyText; }

private:
    void handleLine(QString line);
    void handleBlock();
    void appendReplyText(QString text);
    void stopTooLong(const char *what);
    ChatStreamEvent done(bool cutOff) const;

    Sink m_sink;
    QString m_replyText;
    qint64 m_inputTokens = 0;
    qint64 m_outputTokens = 0;
    bool m_doneSeen = false;
    std::optional<QString> m_eventName;
    QString m_blockData;
    QByteArray m_lineBytes; // emptied without giving up its storage
    bool m_tooLong = false;
    bool m_sawData = false;
    qint64 m_lines = 0;
    qint64 m_totalBytes = 0;
};

} // namespace quillstead
