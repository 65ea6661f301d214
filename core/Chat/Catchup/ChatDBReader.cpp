#include "core/Chat/Catchup/ChatDBReader.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/TypedstreamDecoder.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Messages/MessagesDatabase.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace quillstead {

namespace {

// Latest ordinary message of each one-to-one chat, kept when it is the other person's, inside the
// window and followed by nothing of the user's (a reaction counts). Ties on date go to the higher row.
constexpr char candidateSql[] = R"(SELECT c.ROWID, h.id, m.date, m.text, m.attributedBody
FROM chat c
JOIN (
  SELECT chat_id, COUNT(*) cnt FROM chat_handle_join GROUP BY chat_id HAVING cnt = 1
) one ON one.chat_id = c.ROWID
JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
JOIN handle h ON h.ROWID = chj.handle_id
JOIN message m ON m.ROWID = (
  SELECT cmj.message_id FROM chat_message_join cmj
  JOIN message mm ON mm.ROWID = cmj.message_id
  WHERE cmj.chat_id = c.ROWID
    AND COALESCE(mm.associated_message_type, 0) = 0
  ORDER BY mm.date DESC, mm.ROWID DESC LIMIT 1
)
WHERE m.date > ?1 AND m.is_from_me = 0 AND h.id IS NOT NULL
  AND NOT EXISTS (
    SELECT 1 FROM chat_message_join cmj2
    JOIN message m2 ON m2.ROWID = cmj2.message_id
    WHERE cmj2.chat_id = c.ROWID AND m2.is_from_me = 1
      AND (m2.date > m.date OR (m2.date = m.date AND m2.ROWID > m.ROWID))
  )
ORDER BY m.date DESC, m.ROWID DESC
LIMIT ?2)";

// The newest rows of a chat, or those before a row in the same order: date, then row, descending.
// ?2 and ?3: the bound row's date and row (NULL: no bound); ?4 (not NULL): rows below it only,
// for a bound row that has vanished.
constexpr char threadSql[] = R"(SELECT m.ROWID, m.is_from_me, m.text, m.attributedBody
FROM chat_message_join cmj
JOIN message m ON m.ROWID = cmj.message_id
WHERE cmj.chat_id = ?1
  AND COALESCE(m.associated_message_type, 0) = 0
  AND (?2 IS NULL OR m.date < ?2 OR (m.date = ?2 AND m.ROWID < ?3))
  AND (?4 IS NULL OR m.ROWID < ?4)
ORDER BY m.date DESC, m.ROWID DESC
LIMIT ?5)";

constexpr char rowDateSql[] = "SELECT date FROM message WHERE ROWID = ?1";

constexpr int burstParts = 4;
constexpr int contextCap = 12;
constexpr int pageSize = 5;
constexpr int pageRows = 40;
constexpr int pagePasses = 4;
// Larger asks are clamped: a transcript of thousands of lines helps nobody.
constexpr int maxPerThread = 1000;
constexpr int maxThreadsCap = 10'000;

struct ThreadRow
{
    qint64 rowId = 0;
    bool isFromMe = false;
    std::optional<QString> text;
};

// The text column when not NULL, else the archived body's text; trimmed either way.
std::optional<QString> messageText(const MessagesStatement &row, int textColumn, int blobColumn)
{
    if (std::optional<QString> text = row.text(textColumn))
        return text->trimmed();
    const QByteArray blob = row.blob(blobColumn);
    if (blob.isEmpty())
        return std::nullopt;
    if (std::optional<QString> decoded = TypedstreamDecoder::decodeText(blob))
        return decoded->trimmed();
    return std::nullopt;
}

std::unique_ptr<MessagesDatabaseConnection> openOrThrow(const QString &path)
{
    int code = 0;
    std::unique_ptr<MessagesDatabaseConnection> connection = MessagesDatabaseConnection::open(path, &code);
    if (!connection)
        throw ChatDBReader::ReadError(ChatDBReader::ReadError::Kind::sqliteOpenFailed, code);
    return connection;
}

// Newest first; empty when the statement does not prepare. `before`: the bound row.
QList<ThreadRow> rowsInChat(MessagesDatabaseConnection &db, qint64 chatId, std::optional<qint64> before, int limit)
{
    QList<ThreadRow> rows;
    std::optional<qint64> boundDate;
    if (before) {
        if (std::optional<MessagesStatement> lookup = db.prepare(rowDateSql)) {
            lookup->bind(1, *before);
            if (lookup->next() && !lookup->isNull(0))
                boundDate = lookup->integer(0);
        }
    }
    std::optional<MessagesStatement> statement = db.prepare(threadSql);
    if (!statement)
        return rows;
    statement->bind(1, chatId);
    if (before && boundDate) {
        statement->bind(2, *boundDate);
        statement->bind(3, *before);
        statement->bindNull(4);
    } else {
        statement->bindNull(2);
        statement->bindNull(3);
        if (before)
            statement->bind(4, *before);
        else
            statement->bindNull(4);
    }
    statement->bind(5, limit);
    while (statement->next())
        rows.append({statement->integer(0), statement->integer(1) != 0, messageText(*statement, 2, 3)});
    return rows;
}

IMessageCandidate buildCandidate(MessagesDatabaseConnection &db, qint64 chatId, const QString &handle,
                                 const QDateTime &lastAt, const std::optional<QString> &rowText, int exemplars,
                                 int contextLines)
{
    const int window = qMax(contextLines, exemplars) + 4;
    const int limit = qMax(20, window);
    QList<ThreadRow> rows = rowsInChat(db, chatId, std::nullopt, limit);
    const qsizetype fetched = rows.size();
    std::reverse(rows.begin(), rows.end());
    IMessageCatchup::Recent recent;
    QList<qint64> rowIds;
    for (const ThreadRow &row : rows) {
        recent.append({row.isFromMe, row.text});
        rowIds.append(row.rowId);
    }
    const IMessageCatchup::Recent windowed = recent.mid(qMax<qsizetype>(0, recent.size() - window));

    IMessageCandidate candidate;
    candidate.handle = handle;
    candidate.sender = handle;
    candidate.lastAt = lastAt;
    for (const auto &[fromMe, text] : windowed) {
        if (fromMe && text && candidate.toneExemplars.size() < exemplars)
            candidate.toneExemplars.append(*text);
    }
    QStringList lines;
    for (const auto &[fromMe, text] : windowed.mid(qMax<qsizetype>(0, windowed.size() - contextLines))) {
        if (text && !text->isEmpty())
            lines.append((fromMe ? QStringLiteral("Me: ") : QStringLiteral("Them: ")) + *text);
    }
    candidate.threadContext = lines.join(QLatin1Char('\n'));
    candidate.inbound = IMessageCatchup::trailingInboundBurst(windowed, burstParts)
                            .value_or(rowText.value_or(QStringLiteral("[sent an attachment]")));
    candidate.contextMessages = IMessageCatchup::contextBefore(recent, rowIds, burstParts, contextCap);
    if (!candidate.contextMessages.isEmpty() && candidate.contextMessages.front().rowId) {
        const qint64 first = *candidate.contextMessages.front().rowId;
        candidate.earlierCursor = IMessageCatchup::earlierCursor(chatId, first);
        const qsizetype at = rowIds.indexOf(first);
        candidate.earlierHasMore = at > 0 || fetched >= limit;
    }
    return candidate;
}

} // namespace

QString ChatDBReader::ReadError::description() const
{
    switch (m_kind) {
    case Kind::sqliteOpenFailed:
        return QStringLiteral("Couldn't open Messages database (sqlite=%1).").arg(m_code);
    case Kind::sqliteStepFailed:
        return QStringLiteral("Messages database read failed (sqlite=%1): %2").arg(m_code).arg(m_message);
    case Kind::fullDiskAccessRequired:
        return ChatDBReader::fullDiskAccessText;
    }
    return {};
}

ChatDBReader::ChatDBReader(std::optional<QString> dbPath)
    : m_dbPath(dbPath.value_or(MessagesDatabase::path()))
{
}

void ChatDBReader::requireReadable() const
{
    const int fd = ::open(QFile::encodeName(m_dbPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        qCInfo(Log::catchup, "ChatDBReader: cannot read %s: errno %d (%s)", qPrintable(m_dbPath), error,
               std::strerror(error));
        throw ReadError(ReadError::Kind::fullDiskAccessRequired);
    }
    ::close(fd);
}

qint64 ChatDBReader::appleEpochNs(double secondsAgo)
{
    const long double now = static_cast<long double>(MessagesDatabase::dateValue(Clock::shared().now()));
    const long double ago
        = std::isfinite(secondsAgo) ? static_cast<long double>(secondsAgo) * 1e9L : (secondsAgo > 0 ? 1e30L : -1e30L);
    const long double value = std::isnan(secondsAgo) ? now : now - ago;
    constexpr long double lowest = static_cast<long double>(std::numeric_limits<qint64>::min());
    constexpr long double highest = static_cast<long double>(std::numeric_limits<qint64>::max());
    if (value <= lowest)
        return std::numeric_limits<qint64>::min();
    if (value >= highest)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(value);
}

QList<IMessageCandidate> ChatDBReader::unansweredInboundCandidates(double windowDays, int maxThreads,
                                                                   int exemplarsPerThread, int contextLines) const
{
    requireReadable();
    const std::unique_ptr<MessagesDatabaseConnection> db = openOrThrow(m_dbPath);
    const qint64 cutoff = appleEpochNs(windowDays * 86'400.0);
    std::optional<MessagesStatement> statement = db->prepare(candidateSql);
    if (!statement)
        throw ReadError(ReadError::Kind::sqliteStepFailed, db->errorCode(), db->errorMessage());
    statement->bind(1, cutoff);
    statement->bind(2, qBound(0, maxThreads, maxThreadsCap));
    struct Row
    {
        qint64 chatId;
        QString handle;
        QDateTime lastAt;
        std::optional<QString> text;
    };
    QList<Row> rows;
    while (statement->next()) {
        const std::optional<QString> handle = statement->text(1);
        if (!handle || handle->isEmpty())
            continue;
        std::optional<QString> text = messageText(*statement, 3, 4);
        if (text && text->isEmpty())
            text.reset();
        rows.append({statement->integer(0), *handle, MessagesDatabase::moment(statement->integer(2)), text});
    }
    statement.reset(); // finalised before the thread reads
    const int exemplars = qBound(0, exemplarsPerThread, maxPerThread);
    const int lines = qBound(0, contextLines, maxPerThread);
    QList<IMessageCandidate> candidates;
    for (const Row &row : rows)
        candidates.append(buildCandidate(*db, row.chatId, row.handle, row.lastAt, row.text, exemplars, lines));
    return candidates;
}

CatchupEarlierPage ChatDBReader::earlierContextPage(const QString &cursor, const QString &sender) const
{
    requireReadable();
    const std::optional<std::pair<qint64, qint64>> parsed = IMessageCatchup::parseEarlierCursor(cursor);
    if (!parsed)
        return {};
    const std::unique_ptr<MessagesDatabaseConnection> db = openOrThrow(m_dbPath);
    const qint64 chatId = parsed->first;
    qint64 bound = parsed->second;
    CatchupEarlierPage page{{}, cursor, true};
    for (int pass = 0; pass < pagePasses && page.messages.size() < pageSize && page.hasMore; ++pass) {
        const QList<ThreadRow> rows = rowsInChat(*db, chatId, bound, pageRows);
        QList<CatchupContextMessage> taken;
        qsizetype examined = 0;
        for (const ThreadRow &row : rows) {
            if (page.messages.size() + taken.size() >= pageSize)
                break;
            ++examined;
            if (row.text && !row.text->isEmpty())
                taken.prepend({std::nullopt, row.isFromMe ? QString() : sender, row.isFromMe, *row.text, false});
        }
        page.messages = taken + page.messages;
        if (examined == 0) {
            page.hasMore = false;
            break;
        }
        bound = rows[examined - 1].rowId;
        page.cursor = IMessageCatchup::earlierCursor(chatId, bound);
        page.hasMore = examined < rows.size() || rows.size() == pageRows;
    }
    return page;
}

} // namespace quillstead
