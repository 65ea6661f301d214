/*
 * Builds a SQLite file through one connection and one long transaction. The constructor creates
 * the tables and leaves the transaction open, the add methods all write through `insert`, and
 * `finish` commits and closes. A null `m_db` means closed or never opened, and adds then return 0.
 * The row ids returned by `addHandle` and `addChat` are what later calls take to link rows.
 */
#include "tests/support/MessagesDatabaseFixture.h"

#include "core/Services/Messages/MessagesDatabase.h"

#include <QFile>
#include <QVariant>

#include <sqlite3.h>

namespace quillstead::test {

namespace {

// The columns the readers use, the join keys and the date index; Messages itself has many more.
const char *const schema = R"(
PRAGMA synchronous = OFF;
BEGIN;
CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, service TEXT DEFAULT 'iMessage');
CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT);
CREATE TABLE message (
    ROWID INTEGER PRIMARY KEY AUTOINCREMENT,
    text TEXT,
    attributedBody BLOB,
    handle_id INTEGER DEFAULT 0,
    date INTEGER,
    is_from_me INTEGER DEFAULT 0,
    associated_message_type INTEGER DEFAULT 0);
CREATE TABLE chat_handle_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,
                               handle_id INTEGER REFERENCES handle (ROWID) ON DELETE CASCADE,
                               UNIQUE (chat_id, handle_id));
CREATE TABLE chat_message_join (chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,
                                message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE,
                                message_date INTEGER DEFAULT 0,
                                PRIMARY KEY (chat_id, message_id));
CREATE INDEX message_idx_date ON message (date);
CREATE INDEX chat_message_join_idx_message_date_id_chat_id ON chat_message_join (chat_id, message_date, message_id);
CREATE INDEX chat_handle_join_idx_handle_id ON chat_handle_join (handle_id);
)";

} // namespace

MessagesDatabaseFixture::MessagesDatabaseFixture(const QString &path)
    : m_path(path)
{
    QFile::remove(path);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and it must still be
        // closed.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr);
}

MessagesDatabaseFixture::~MessagesDatabaseFixture()
{
    finish();
}

void MessagesDatabaseFixture::finish()
{
    if (!m_db)
        return;
    // Closing without the COMMIT would roll back the tables and every row. Calling `finish` again,
    // as the destructor does, is harmless because `m_db` is null by then.
    sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Binds the values to the question marks in order and returns the new row's id. 0 stands for
// failure, which no generated id collides with, as they start at 1.
qint64 MessagesDatabaseFixture::insert(const char *sql, const QList<QVariant> &values)
{
    if (!m_db)
        return 0;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return 0;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        if (value.isNull()) {
            // SQLite counts parameters from 1, the list from 0.
            sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data, since the local buffer is gone before
            // the statement runs.
            sqlite3_bind_blob(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else if (value.typeId() == QMetaType::QString) {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
    }
    // A broken constraint ends here as 0; only that statement is undone and the transaction stays
    // open.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return done ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Addresses are not unique in the table: adding the same one twice gives two handles.
qint64 MessagesDatabaseFixture::addHandle(const QString &address)
{
    return insert("INSERT INTO handle (id) VALUES (?);", {address});
}

qint64 MessagesDatabaseFixture::addChat(const QList<qint64> &handles)
{
    const qint64 chat = insert("INSERT INTO chat (guid) VALUES (NULL);", {});
    // A handle listed twice is joined once, as the UNIQUE pair rejects the second row and the
    // result is ignored.
    for (const qint64 handle : handles)
        insert("INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?);", {chat, handle});
    if (!handles.isEmpty())
        m_firstHandleOfChat.insert(chat, handles.first());
    return chat;
}

qint64 MessagesDatabaseFixture::addConversation(const QString &address)
{
    return addChat({addHandle(address)});
}

qint64 MessagesDatabaseFixture::addMessage(const Message &message)
{
    // For a chat made with handles 7 and 9, a message with handle 0 gets 7. A chat without handles
    // gives 0.
    const qint64 handle = message.handle != 0 ? message.handle : m_firstHandleOfChat.value(message.chat);
    const qint64 date = MessagesDatabase::dateValue(message.at);
    const auto optionalText = message.text ? QVariant(*message.text) : QVariant();
    const auto optionalBody = message.attributedBody ? QVariant(*message.attributedBody) : QVariant();
    // An unset type is written as an explicit NULL, so the column's default of 0 does not apply.
    const auto associated = message.associatedType ? QVariant(*message.associatedType) : QVariant();
    const qint64 id = insert("INSERT INTO message (text, attributedBody, handle_id, date, is_from_me,"
                             " associated_message_type) VALUES (?, ?, ?, ?, ?, ?);",
                             {optionalText, optionalBody, handle, date, message.fromMe ? 1 : 0, associated});
    // The join row repeats the message's date, which keeps the index by chat and date in step with
    // the message table. With chat 0 the message is stored but belongs to no chat.
    if (id != 0 && message.chat != 0)
        insert("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?);",
               {message.chat, id, date});
    return id;
}

} // namespace quillstead::test
