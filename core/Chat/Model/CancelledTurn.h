#pragma once

#include "core/Services/Coding/ChatDateCoding.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

class Defaults;

// Ids of messages whose turn the user cancelled, with when. The server copy of a message has no
// cancellation stamp, so a pulled message gets it back from here. Bounded: the oldest leave first.
class CancelledTurnIds
{
public:
    static constexpr qsizetype capacity = 200;
    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString defaultsKeyPrefix;

    struct Record
    {
        QString id;
        QDateTime at; // stored as seconds since 2001-01-01

        static Record decode(const JsonReader &in);
        void encode(JsonWriter &out) const;
        bool operator==(const Record &) const = default;
    };

    // An empty id, or one already recorded, changes nothing: the first date stands.
    void insert(const QString &id, const QDateTime &at);
    void insert(const QStringList &ids, const QDateTime &at);
    std::optional<QDateTime> cancelledAt(const QString &id) const;
    const QList<Record> &records() const { return m_records; }

    // Under the key of the account bound now; an encoding failure leaves the stored value alone.
    void saveToDefaults(Defaults &defaults) const;
    // Missing or undecodable: an empty record.
    static CancelledTurnIds loadFromDefaults(Defaults &defaults);
    static QString defaultsKey();

    // {"records": [{"id", "at"}, ...]}: a record missing either key fails the whole value; empty and
    // repeated ids are dropped (the first wins) and only the newest `capacity` are kept.
    static CancelledTurnIds decode(const JsonReader &in);
    void encode(JsonWriter &out) const;
    bool operator==(const CancelledTurnIds &) const = default;

private:
    void rebuildIndex();

    QList<Record> m_records;           // oldest first
    QHash<QString, qsizetype> m_index; // id -> position in m_records
};

// The two rules about the messages of one cancelled turn. Pure.
namespace CancelledTurn {

struct Row
{
    QString id;
    QDateTime createdAt;
    bool operator==(const Row &) const = default;
};

// The user message first, then the placeholder; absent, empty and repeated ids left out.
QStringList ids(const std::optional<QString> &userMessageId, const std::optional<QString> &assistantPlaceholderId);
// The row that shows the cancellation note: the latest, and among equal times the greatest id.
std::optional<QString> noteRowId(const QList<Row> &rows);

} // namespace CancelledTurn

} // namespace quillstead
