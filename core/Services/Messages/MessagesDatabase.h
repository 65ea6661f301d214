#pragma once

// The Messages database (chat.db): where it is and the one way to read it. Every reader (recent
// handles, outgoing texts for the tone upload, the catch-up reader) goes through here, so none of
// them can write to the file, create it or wait on a lock the Messages application holds.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace quillstead {

class AppConfig;

namespace MessagesDatabase {

// MESSAGES_DATABASE_PATH when configured, else ~/Library/Messages/chat.db (which a Linux machine
// normally lacks: its readers then find nothing).
QString path(const AppConfig &config);
QString path();

// Whether this process may read the file (the platform's Full Disk Access, or a missing file).
bool isReadable(const QString &path);

// `message.date` counts nanoseconds since 2001-01-01T00:00:00Z.
qint64 dateValue(const QDateTime &moment);
QDateTime moment(qint64 dateValue);

} // namespace MessagesDatabase

// One prepared statement of a read-only connection; finalised when it goes away.
class MessagesStatement
{
public:
    explicit MessagesStatement(sqlite3_stmt *statement);
    ~MessagesStatement();
    MessagesStatement(MessagesStatement &&other) noexcept;
    MessagesStatement(const MessagesStatement &) = delete;
    MessagesStatement &operator=(const MessagesStatement &) = delete;
    MessagesStatement &operator=(MessagesStatement &&) = delete;

    // Parameters count from 1, columns from 0, as in SQLite.
    void bind(int parameter, qint64 value);
    void bindNull(int parameter);
    // True while a row comes back; any other result (an error, a busy database) ends the read.
    bool next();
    int lastResult() const { return m_lastResult; }

    bool isNull(int column) const;
    qint64 integer(int column) const;
    // NULL reads as absent.
    std::optional<QString> text(int column) const;
    // NULL or an empty blob reads as empty.
    QByteArray blob(int column) const;

private:
    sqlite3_stmt *m_statement;
    int m_lastResult = 0;
};

// A connection for the length of one read. The file is opened read-only (never created, no URI
// names), an authorizer refuses every action but reading, and no busy time-out is set, so a locked
// database ends a query at once, like a failed step. Closed when the object goes away.
class MessagesDatabaseConnection
{
public:
    // Nothing when SQLite cannot open the file; `resultCode` then holds SQLite's code.
    static std::unique_ptr<MessagesDatabaseConnection> open(const QString &path, int *resultCode = nullptr);
    ~MessagesDatabaseConnection();
    MessagesDatabaseConnection(const MessagesDatabaseConnection &) = delete;
    MessagesDatabaseConnection &operator=(const MessagesDatabaseConnection &) = delete;

    // Nothing when the text does not prepare (a schema that changed, a refused action).
    std::optional<MessagesStatement> prepare(const char *sql);
    int errorCode() const;
    QString errorMessage() const;
    sqlite3 *handle() const { return m_db; }

private:
    explicit MessagesDatabaseConnection(sqlite3 *db);
    sqlite3 *m_db;
};

} // namespace quillstead
