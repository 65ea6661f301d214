/*
 * Decodes a server-sent-event body incrementally, calling the sink synchronously as events are
 * recognised. feed() assembles bytes into lines, handleLine() gathers an event name and data, and
 * handleBlock() interprets them when an empty line arrives. Partial lines and blocks stay in
 * members between pieces, so pieces must be fed in order and finish() called after the last one.
 * Once the done or too-long flag is set, feed() takes no more input; finish() sends a final done
 * only if "[DONE]" has not already produced one.
 */
#include "core/Chat/Transport/EventStreamReader.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/HorizontalSpace.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace quillstead {

ChatStreamEvent ChatStreamEvent::delta(QString text)
{
    return {.kind = Kind::delta, .text = std::move(text)};
}

ChatStreamEvent ChatStreamEvent::error(QString text)
{
    return {.kind = Kind::error, .text = std::move(text)};
}

ChatStreamEvent ChatStreamEvent::toolUse(QJsonObject block)
{
    return {.kind = Kind::toolUse, .block = std::move(block)};
}

ChatStreamEvent ChatStreamEvent::toolResult(QJsonObject block)
{
    return {.kind = Kind::toolResult, .block = std::move(block)};
}

ChatStreamEvent ChatStreamEvent::done(QString content, qint64 inputTokens, qint64 outputTokens, bool cutOff)
{
    return {.kind = Kind::done,
            .text = std::move(content),
            .inputTokens = inputTokens,
            .outputTokens = outputTokens,
            .cutOff = cutOff};
}

ChatStreamEvent ChatStreamEvent::waking()
{
    return {.kind = Kind::waking};
}

namespace {

constexpr qint64 loggedLines = 6;

// The field a line holds, for the log: its text carries the person's words and the reply.
const char *fieldOf(QByteArrayView line)
{
    // The carriage return is still present here, because feed() logs the line before removing it.
    if (line.isEmpty() || line == "\r")
        return "empty";
    if (line.startsWith(':'))
        return "comment";
    if (line.startsWith("data:"))
        return "data";
    if (line.startsWith("event:"))
        return "event";
    return "other";
}

} // namespace

EventStreamReader::EventStreamReader(Sink sink)
    : m_sink(std::move(sink))
{
}

bool EventStreamReader::feed(QByteArrayView piece)
{
    if (m_doneSeen || m_tooLong)
        return false;
    m_totalBytes += piece.size();
    const char *data = piece.data();
    qsizetype remaining = piece.size();
    while (remaining > 0) {
        // Pieces may split a line anywhere. With "data: a\nda", the first pass handles 7 bytes and
        // skips the line feed; the remaining "da" waits in m_lineBytes for the next piece.
        const auto *newline = static_cast<const char *>(std::memchr(data, '\n', static_cast<size_t>(remaining)));
        const qsizetype length = newline ? newline - data : remaining;
        if (m_lineBytes.size() + length > eventLimit) {
            // Its head is enough to tell an event that outgrew the limit from a body of another kind.
            m_lineBytes.append(data, std::min<qsizetype>(length, 5));
            m_sawData = m_sawData || m_lineBytes.startsWith("data:");
            m_lineBytes = QByteArray(); // an outsized line keeps no storage
            stopTooLong("a line");
            return false;
        }
        m_lineBytes.append(data, length);
        if (!newline)
            break;
        data += length + 1;
        remaining -= length + 1;
        ++m_lines;

        if (m_lines <= loggedLines)
            qCInfo(Log::chat, "stream: line[%lld] %s, %lld bytes", m_lines, fieldOf(m_lineBytes),
                   qint64(m_lineBytes.size()));
        // Decoding waits for the whole line, so a multi-byte character split between two pieces is
        // joined before it is read.
        QString line = QString::fromUtf8(m_lineBytes); // invalid sequences become U+FFFD
        if (line.endsWith(u'\r'))
            line.chop(1);
        handleLine(std::move(line));
        m_lineBytes.resize(0); // keeps the capacity
        if (m_doneSeen || m_tooLong)
            return false;
    }
    return true;
}

void EventStreamReader::finish(bool cleanEnd)
{
    qCInfo(Log::chat, "stream: end totalBytes=%lld lines=%lld sawDone=%s", m_totalBytes, m_lines,
           m_doneSeen ? "true" : "false");
    if (!m_doneSeen && !m_tooLong && !m_lineBytes.isEmpty()) {
        QString line = QString::fromUtf8(m_lineBytes);
        if (line.endsWith(u'\r'))
            line.chop(1);
        handleLine(std::move(line));
        m_lineBytes.resize(0);
    }
    // A trailing "data: [DONE]" with no empty line after it is recognised here, which is why
    // m_doneSeen is tested again below.
    if (!m_doneSeen && !m_tooLong)
        handleBlock();
    if (m_doneSeen)
        return;
    // A body that stops without "[DONE]" is complete only when the transport says it ended cleanly;
    // a broken or stalled connection must never pass for a whole reply. One past the limit was
    // ended by the reader, whatever the transport did after.
    const bool cutOff = !cleanEnd && !m_tooLong;
    if (cutOff)
        qCWarning(Log::chat, "stream: cut off after %lld bytes without [DONE] — reply incomplete", m_totalBytes);
    m_sink(done(cutOff));
}

void EventStreamReader::handleLine(QString line)
{
    if (line.isEmpty()) {
        handleBlock();
    } else if (line.startsWith(u':')) {
        // a comment, such as a keep-alive
    } else if (line.startsWith(QLatin1String("event:"))) {
        m_eventName = trimHorizontal(QStringView(line).mid(6)).toString();
    } else if (line.startsWith(QLatin1String("data:"))) {
        m_sawData = true;
        const QStringView value = trimHorizontal(QStringView(line).mid(5));
        // The 1 leaves room for the line feed that joins data lines: "data: a" and "data: b"
        // become "a\nb". Many short lines can outgrow the limit together though each passed the
        // check in feed().
        if (m_blockData.size() + 1 + value.size() > eventLimit) {
            m_blockData = QString();
            stopTooLong("an event");
            return;
        }
        if (!m_blockData.isEmpty())
            m_blockData.append(u'\n');
        m_blockData.append(value);
    }
    // any other field ("id:", "retry:") is ignored
}

void EventStreamReader::handleBlock()
{
    // The name is taken even when the block has no data, so it cannot attach itself to the next
    // block.
    const std::optional<QString> eventName = std::exchange(m_eventName, std::nullopt);
    if (m_tooLong || m_blockData.isEmpty())
        return;
    const QString data = std::exchange(m_blockData, QString());
    if (data == QLatin1String("[DONE]")) {
        m_doneSeen = true;
        m_sink(done(false));
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    // Tool blocks are passed on whole and return early. A block with another name, or none, is
    // read as a reply chunk, and one chunk may yield a delta, token counts and an error together.
    if (eventName == QLatin1String("tool_use")) {
        m_sink(ChatStreamEvent::toolUse(object));
        return;
    }
    if (eventName == QLatin1String("tool_result")) {
        m_sink(ChatStreamEvent::toolResult(object));
        return;
    }

    const QJsonValue choices = object.value(QLatin1String("choices"));
    if (choices.isArray() && !choices.toArray().isEmpty()) {
        const QJsonValue first = choices.toArray().at(0);
        // Missing or mistyped levels turn into empty objects along this chain, ending in a value
        // that isString() rejects.
        const QJsonValue content
            = first.toObject().value(QLatin1String("delta")).toObject().value(QLatin1String("content"));
        if (first.isObject() && content.isString())
            appendReplyText(content.toString());
    }
    const QJsonValue usage = object.value(QLatin1String("usage"));
    if (usage.isObject()) {
        const QJsonObject counts = usage.toObject();
        // A count that yields no whole number leaves the earlier one standing, and a later usage
        // object overwrites rather than adds.
        if (const auto prompt = wholeNumber(counts.value(QLatin1String("prompt_tokens"))))
            m_inputTokens = *prompt;
        if (const auto completion = wholeNumber(counts.value(QLatin1String("completion_tokens"))))
            m_outputTokens = *completion;
    }
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject()) {
        const QJsonValue message = error.toObject().value(QLatin1String("message"));
        if (message.isString())
            m_sink(ChatStreamEvent::error(message.toString()));
    } else if (error.isString()) {
        m_sink(ChatStreamEvent::error(error.toString()));
    }
}

void EventStreamReader::appendReplyText(QString text)
{
    // With 1,048,570 units kept, room is 6: a 10-unit piece is cut to 6, or to 5 when its sixth
    // unit is a high surrogate. A piece that fits exactly does not end the reply; the next
    // non-empty one does, without a delta.
    const qsizetype room = replyTextLimit - m_replyText.size();
    if (text.size() > room) {
        qsizetype kept = room;
        if (kept > 0 && text.at(kept - 1).isHighSurrogate())
            --kept; // never half a character
        text.truncate(kept);
        stopTooLong("the reply");
        if (text.isEmpty())
            return;
    }
    // A shortened piece still goes out, so the deltas joined together equal the text of the final
    // done.
    m_replyText.append(text);
    m_sink(ChatStreamEvent::delta(std::move(text)));
}

// Sets the flag that makes feed() return false, and logs only the first time. When the reply text
// is what ran over, handleBlock() still finishes the current block, so its usage and error are
// kept.
void EventStreamReader::stopTooLong(const char *what)
{
    if (std::exchange(m_tooLong, true))
        return;
    qCWarning(Log::chat, "stream: %s passed the limit after %lld characters of reply — the rest is not read", what,
              static_cast<qint64>(m_replyText.size()));
}

ChatStreamEvent EventStreamReader::done(bool cutOff) const
{
    ChatStreamEvent event = ChatStreamEvent::done(m_replyText, m_inputTokens, m_outputTokens, cutOff);
    event.tooLong = m_tooLong;
    return event;
}

} // namespace quillstead
