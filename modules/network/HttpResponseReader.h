#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quillstead {

// One HTTP/1.x response, read as its bytes arrive: the status line, the header fields (a folded or
// malformed one is refused), interim 1xx answers skipped, then the body framed by Content-Length, by
// the chunked coding (trailers read and dropped) or by the end of the connection. Bounded: a head
// (or a chunk line, or the trailers) past `headLimit` is refused rather than held.
class HttpResponseReader
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    static constexpr qsizetype headLimit = 64 * 1024;

    enum class State {
        reading,   // more is to come
        complete,  // the body ended where its framing says
        malformed, // the peer broke the protocol: failure() says how
        cutShort,  // the connection ended before the response did
    };

    // A response to HEAD has no body whatever its head declares.
    explicit HttpResponseReader(bool headRequest);

    void feed(const QByteArray &bytes);
    // The peer closed the connection.
    void end();

    State state() const { return m_state; }
    QString failure() const { return m_failure; }

    // The final head (interim answers are not reported).
    bool hasHead() const { return m_hasHead; }
    int status() const { return m_status; }
    const QByteArray &reason() const { return m_reason; }
    const Headers &headers() const { return m_headers; }
    // The body's declared length, when the head declares one.
    std::optional<qint64> declaredLength() const { return m_declaredLength; }

    // The body bytes read since the last call.
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    enum class Stage { statusLine, headerLines, sizedBody, chunkSize, chunkData, chunkEnd, trailers, untilClose, done };

    // The next line without its end, or nothing until it is all here.
    std::optional<QByteArray> nextLine(qsizetype limit);
    bool readHeadLine(const QByteArray &line);
    bool headEnded();
    // Moves up to `most` buffered bytes to the body; how many it moved.
    qint64 takeBodyBytes(qint64 most);
    void fail(const QString &why);

    bool m_headRequest;
    State m_state = State::reading;
    Stage m_stage = Stage::statusLine;
    QString m_failure;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    // Bytes of the head (or the trailers) so far, against headLimit.
    qsizetype m_headBytes = 0;

    bool m_hasHead = false;
    int m_status = 0;
    QByteArray m_reason;
    Headers m_headers;
    std::optional<qint64> m_declaredLength;
    qint64 m_remaining = 0; // of the sized body or of the current chunk
    QByteArray m_body;
};

} // namespace quillstead
