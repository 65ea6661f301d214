/*
 * Parses an HTTP/1 response as a state machine that can stop at any byte and go on with the next
 * piece. feed() joins new bytes to the unread rest and runs the stages until input runs out or the
 * response ends; lines go through nextLine(), body bytes through takeBodyBytes(). The end of the
 * head, judged in headEnded(), picks how the body is framed. Refusals go through fail(), after
 * which further input is ignored. The owner calls end() once the connection closes, since some
 * bodies have no other end.
 */
#include "modules/network/HttpResponseReader.h"

#include <algorithm>
#include <cctype>

namespace quillstead {

namespace {

// Stops before the minor version, so that 1.0 and 1.1 both match; readHeadLine() checks the digit
// after it.
constexpr QByteArrayView statusPrefix = "HTTP/1.";
// A chunk's size line: the size, and extensions nobody here reads.
constexpr qsizetype chunkLineLimit = 4096;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// RFC 9110 token characters.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible characters, spaces and tabs; no control character (a bare CR or a NUL least of all).
bool isFieldValue(const QByteArray &value)
{
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

// Reads a chunk size such as "1A" as 26. toLongLong() would also take a sign, so the digits are
// checked first; leading zeros go before the length check, so a long run of zeros is still 0.
std::optional<qint64> hexSize(QByteArray text)
{
    text = text.trimmed();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    while (text.size() > 1 && text.front() == '0')
        text.remove(0, 1);
    if (text.size() > 15) // 15 hex digits stay inside qint64
        return std::nullopt;
    return text.toLongLong(nullptr, 16);
}

// One length, however often it is declared; nothing when the declarations disagree or are no number.
std::optional<qint64> contentLength(const QList<QByteArray> &declared)
{
    // "5, 5" in one field, or 5 in each of two, gives 5; "5, 6" gives nothing.
    std::optional<qint64> length;
    for (const QByteArray &field : declared) {
        for (const QByteArray &item : field.split(',')) {
            const QByteArray digits = item.trimmed();
            // Eighteen decimal digits fit in a qint64, so the conversion below cannot overflow.
            if (digits.isEmpty() || digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), isDigit))
                return std::nullopt;
            const qint64 value = digits.toLongLong();
            if (length && *length != value)
                return std::nullopt;
            length = value;
        }
    }
    return length;
}

} // namespace

HttpResponseReader::HttpResponseReader(bool headRequest)
    : m_headRequest(headRequest)
{
}

// Leaves m_body alone, so body bytes read before the failure can still be taken.
void HttpResponseReader::fail(const QString &why)
{
    m_state = State::malformed;
    m_failure = why;
    m_buffer.clear();
    m_pos = 0;
}

std::optional<QByteArray> HttpResponseReader::nextLine(qsizetype limit)
{
    const qsizetype end = m_buffer.indexOf('\n', m_pos);
    const qsizetype length = end < 0 ? m_buffer.size() - m_pos : end - m_pos + 1;
    // Checked even before the line's end has come, so a peer that never sends one cannot make the
    // buffer grow on and on. The length counts the line end too. Callers get nothing both here and
    // when more input is needed; m_state tells the two apart.
    if (length > limit) {
        fail(m_stage == Stage::chunkSize || m_stage == Stage::chunkEnd
                 ? QStringLiteral("a chunk line longer than %1 bytes").arg(limit)
                 : QStringLiteral("a response head longer than %1 bytes").arg(headLimit));
        return std::nullopt;
    }
    if (end < 0)
        return std::nullopt;
    QByteArray line = m_buffer.mid(m_pos, end - m_pos);
    m_pos = end + 1;
    // A bare LF ends a line as well as CRLF does.
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool HttpResponseReader::readHeadLine(const QByteArray &line)
{
    if (m_stage == Stage::statusLine) {
        // "HTTP/1.1 200 OK": the version, three digits, and a reason that may be empty.
        const bool shaped = line.startsWith(statusPrefix) && line.size() >= 12 && isDigit(line[7]) && line[8] == ' '
            && line[9] >= '1' && line[9] <= '9' && isDigit(line[10]) && isDigit(line[11])
            && (line.size() == 12 || line[12] == ' ');
        if (!shaped) {
            fail(QStringLiteral("the answer does not start with an HTTP/1 status line"));
            return false;
        }
        m_status = line.mid(9, 3).toInt();
        // A line of exactly 12 characters has no reason, and mid(13) is then empty.
        m_reason = line.mid(13);
        m_stage = Stage::headerLines;
        return true;
    }
    if (line.isEmpty())
        return headEnded();
    if (line.front() == ' ' || line.front() == '\t') {
        fail(QStringLiteral("a folded header line"));
        return false;
    }
    // Without a colon the name stays empty, which isToken() refuses. A space before the colon is
    // refused as well, being no token character.
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = colon < 0 ? QByteArray() : line.left(colon);
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (!isToken(name) || !isFieldValue(value)) {
        fail(QStringLiteral("a malformed header line"));
        return false;
    }
    m_headers.append({name, value});
    return true;
}

bool HttpResponseReader::headEnded()
{
    // From here the count serves the next head after an interim answer, or the trailers, each with
    // a full headLimit.
    m_headBytes = 0;
    if (m_status < 200) {
        if (m_status == 101) {
            fail(QStringLiteral("the server switched protocols unasked"));
            return false;
        }
        // An interim answer (100 Continue, 103 Early Hints): the real one follows.
        m_status = 0;
        m_reason.clear();
        m_headers.clear();
        m_stage = Stage::statusLine;
        return true;
    }
    QList<QByteArray> codings;
    QList<QByteArray> lengths;
    for (const auto &[name, value] : std::as_const(m_headers)) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            codings += value.toLower().split(',');
        else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            lengths += value;
    }
    // The order matters: these responses have no body whatever their fields say, and
    // Transfer-Encoding outranks Content-Length. m_declaredLength is set only in the branch that
    // frames by length, so a response to HEAD reports none.
    if (m_headRequest || m_status == 204 || m_status == 304) {
        m_stage = Stage::done;
    } else if (!codings.isEmpty()) {
        // A coding that is not chunked last leaves the connection's end as the body's.
        m_stage = codings.last().trimmed() == "chunked" ? Stage::chunkSize : Stage::untilClose;
    } else if (!lengths.isEmpty()) {
        m_declaredLength = contentLength(lengths);
        if (!m_declaredLength) {
            fail(QStringLiteral("an unreadable Content-Length"));
            return false;
        }
        m_remaining = *m_declaredLength;
        m_stage = m_remaining == 0 ? Stage::done : Stage::sizedBody;
    } else {
        m_stage = Stage::untilClose;
    }
    // Set only for an accepted final head, so a caller that waits for hasHead() never takes a 1xx
    // status for the answer.
    m_hasHead = true;
    return true;
}

qint64 HttpResponseReader::takeBodyBytes(qint64 most)
{
    const qint64 count = std::min<qint64>(m_buffer.size() - m_pos, most);
    m_body.append(m_buffer.constData() + m_pos, count);
    m_pos += count;
    return count;
}

void HttpResponseReader::feed(const QByteArray &bytes)
{
    if (m_state != State::reading)
        return;
    // Drops what has been read before adding more, so the buffer holds just the unread rest and
    // the new bytes.
    if (m_pos == m_buffer.size()) {
        m_buffer = bytes;
    } else {
        m_buffer.remove(0, m_pos);
        m_buffer.append(bytes);
    }
    m_pos = 0;

    while (m_state == State::reading) {
        const bool empty = m_pos == m_buffer.size();
        switch (m_stage) {
        case Stage::statusLine:
        case Stage::headerLines:
        case Stage::trailers: {
            if (m_stage == Stage::statusLine) {
                // Garbage is refused as it arrives, not when (or whether) its line ends.
                const QByteArrayView start = QByteArrayView(m_buffer).sliced(m_pos);
                // Compares as much as there is: after "HT" only two characters are checked, and
                // the rest once it arrives.
                const qsizetype compared = std::min(start.size(), statusPrefix.size());
                if (start.first(compared) != statusPrefix.first(compared)) {
                    fail(QStringLiteral("the answer does not start with an HTTP/1 status line"));
                    return;
                }
            }
            const qsizetype before = m_pos;
            const std::optional<QByteArray> line = nextLine(headLimit - m_headBytes);
            if (!line)
                return;
            // Added before readHeadLine(), since that may end the head and reset the count.
            m_headBytes += m_pos - before;
            if (m_stage == Stage::trailers) {
                if (line->isEmpty())
                    m_stage = Stage::done;
            } else if (!readHeadLine(*line)) {
                return;
            }
            break;
        }
        case Stage::sizedBody:
        case Stage::chunkData:
            if (empty)
                return;
            // Takes no more than the body or chunk still lacks: with 10 due and 4 buffered, 6
            // remain and the next pass returns to wait.
            m_remaining -= takeBodyBytes(m_remaining);
            if (m_remaining == 0)
                m_stage = m_stage == Stage::sizedBody ? Stage::done : Stage::chunkEnd;
            break;
        case Stage::chunkSize: {
            const std::optional<QByteArray> line = nextLine(chunkLineLimit);
            if (!line)
                return;
            // Cuts extensions off: "1A;x=1" is read as "1A".
            const std::optional<qint64> size
                = hexSize(line->first(line->contains(';') ? line->indexOf(';') : line->size()));
            if (!size) {
                fail(QStringLiteral("an unreadable chunk size"));
                return;
            }
            // Size 0 marks the last chunk; only trailers and an empty line follow it.
            m_remaining = *size;
            m_stage = m_remaining == 0 ? Stage::trailers : Stage::chunkData;
            break;
        }
        case Stage::chunkEnd: {
            const std::optional<QByteArray> line = nextLine(chunkLineLimit);
            if (!line)
                return;
            // The line end must come right after the chunk's data; anything before it means the
            // data ran past the size given.
            if (!line->isEmpty()) {
                fail(QStringLiteral("a chunk longer than its declared size"));
                return;
            }
            m_stage = Stage::chunkSize;
            break;
        }
        case Stage::untilClose:
            if (empty)
                return;
            takeBodyBytes(m_buffer.size() - m_pos);
            break;
        case Stage::done:
            // Reached in the same feed() that brought the last body byte, so completion does not
            // wait for more input.
            m_state = State::complete;
            m_buffer.clear(); // whatever follows the end belongs to no answer
            m_pos = 0;
            return;
        }
    }
}

void HttpResponseReader::end()
{
    feed({});
    if (m_state != State::reading)
        return;
    // Only at this stage is a close the proper end of the body; at an earlier one it cuts the
    // response short.
    if (m_stage == Stage::untilClose) {
        m_state = State::complete;
        return;
    }
    m_state = State::cutShort;
    m_failure = m_hasHead ? QStringLiteral("the connection closed before the body ended")
                          : QStringLiteral("the connection closed before an answer came");
}

} // namespace quillstead
