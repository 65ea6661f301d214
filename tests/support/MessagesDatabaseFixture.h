#pragma once

// Writes a Messages database of the tables, join keys and date index the readers use, so tests and
// development runs have a chat.db on a machine that has none. Rows are written in one transaction
// that `finish()` (or the destructor) commits; read the file only after that.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3;

namespace quillstead::test {

class MessagesDatabaseFixture
{
public:
    struct Message
    {
        qint64 chat = 0;
        // The other person's handle; 0 takes the chat's first handle (also for the user's own messages).
        qint64 handle = 0;
        QDateTime at;
        std::optional<QString> text;
        std::optional<QByteArray> attributedBody;
        bool fromMe = false;
        // Non-zero for reactions and other messages attached to another one.
        std::optional<qint64> associatedType;
    };

    // Replaces any file at the path.
    explicit MessagesDatabaseFixture(const QString &path);
    ~MessagesDatabaseFixture();
    MessagesDatabaseFixture(const MessagesDatabaseFixture &) = delete;
    MessagesDatabaseFixture &operator=(const MessagesDatabaseFixture &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    qint64 addHandle(const QString &address);
    qint64 addChat(const QList<qint64> &handles);
    // A one-to-one chat with a new handle of that address; returns the chat.
    qint64 addConversation(const QString &address);
    qint64 addMessage(const Message &message);
    // Commits and closes; later adds do nothing.
    void finish();

private:
    qint64 insert(const char *sql, const QList<QVariant> &values);

    QString m_path;
    sqlite3 *m_db = nullptr;
    QHash<qint64, qint64> m_firstHandleOfChat;
};

} // namespace quillstead::test
