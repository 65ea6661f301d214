#include "core/Services/Messages/MessagesDatabase.h"

#include "core/Services/Config/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

#include <utility>

namespace quillstead {

namespace {

constexpr qint64 referenceOffsetSeconds = 978'307'200; // 2001-01-01 in seconds since 1970
constexpr qint64 nanosPerSecond = 1'000'000'000;

// Reading only: a statement that would write, attach another file or change a pragma is refused
// when it is prepared.
int readOnlyAuthorizer(void *, int action, const char *, const char *, const char *, const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

namespace MessagesDatabase {

QString path(const AppConfig &config)
{
    if (const auto configured = config.value(AppConfig::MessagesDatabasePath))
        return *configured;
    return QDir::homePath() + QStringLiteral("/Library/Messages/chat.db");
}

QString path()
{
    return path(AppConfig::shared());
}

bool isReadable(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

qint64 dateValue(const QDateTime &moment)
{
    const qint64 ms = moment.toMSecsSinceEpoch() - referenceOffsetSeconds * 1000;
    return ms * (nanosPerSecond / 1000);
}

QDateTime moment(qint64 dateValue)
{
    const qint64 ms = dateValue / (nanosPerSecond / 1000) + referenceOffsetSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace MessagesDatabase

MessagesStatement::MessagesStatement(sqlite3_stmt *statement)
    : m_statement(statement)
{
}

MessagesStatement::~MessagesStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

MessagesStatement::MessagesStatement(MessagesStatement &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_lastResult(other.m_lastResult)
{
}

void MessagesStatement::bind(int parameter, qint64 value)
{
    sqlite3_bind_int64(m_statement, parameter, value);
}

void MessagesStatement::bindNull(int parameter)
{
    sqlite3_bind_null(m_statement, parameter);
}

bool MessagesStatement::next()
{
    m_lastResult = sqlite3_step(m_statement);
    return m_lastResult == SQLITE_ROW;
}

bool MessagesStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 MessagesStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::optional<QString> MessagesStatement::text(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return QString::fromUtf8(bytes, size);
}

QByteArray MessagesStatement::blob(int column) const
{
    if (isNull(column))
        return {};
    const void *bytes = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return bytes && size > 0 ? QByteArray(static_cast<const char *>(bytes), size) : QByteArray();
}

std::unique_ptr<MessagesDatabaseConnection> MessagesDatabaseConnection::open(const QString &path, int *resultCode)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (resultCode)
        *resultCode = rc;
    if (rc != SQLITE_OK || !db) {
        if (db)
            sqlite3_close(db);
        return nullptr;
    }
    sqlite3_set_authorizer(db, readOnlyAuthorizer, nullptr);
    sqlite3_busy_timeout(db, 0);
    return std::unique_ptr<MessagesDatabaseConnection>(new MessagesDatabaseConnection(db));
}

MessagesDatabaseConnection::MessagesDatabaseConnection(sqlite3 *db)
    : m_db(db)
{
}

MessagesDatabaseConnection::~MessagesDatabaseConnection()
{
    sqlite3_close(m_db);
}

std::optional<MessagesStatement> MessagesDatabaseConnection::prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK || !statement) {
        if (statement)
            sqlite3_finalize(statement);
        return std::nullopt;
    }
    return MessagesStatement(statement);
}

int MessagesDatabaseConnection::errorCode() const
{
    return sqlite3_errcode(m_db);
}

QString MessagesDatabaseConnection::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

} // namespace quillstead
