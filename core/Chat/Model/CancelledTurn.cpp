/*
 * Keeps a bounded list of cancelled message ids in order of insertion, with a hash from id to list
 * position for quick lookup. Each change to the list has to leave the hash matching it. Only the
 * list is saved, as JSON under a key that ends in the account's segment; loading filters it and
 * rebuilds the hash. Separate stateless functions gather the ids of one turn and pick the row for
 * its note.
 */
#include "core/Chat/Model/CancelledTurn.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/Defaults.h"

#include <QSet>

namespace quillstead {

const QString CancelledTurnIds::defaultsKeyPrefix = QStringLiteral("chat.cancelledTurns.v1.");

CancelledTurnIds::Record CancelledTurnIds::Record::decode(const JsonReader &in)
{
    return {in.required<QString>(u"id"), in.required(u"at", DateForm::ReferenceSeconds)};
}

void CancelledTurnIds::Record::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"at", at, DateForm::ReferenceSeconds);
}

void CancelledTurnIds::insert(const QString &id, const QDateTime &at)
{
    if (id.isEmpty() || m_index.contains(id))
        return;
    m_records.append({id, at});
    if (m_records.size() <= capacity) {
        m_index.insert(id, m_records.size() - 1);
        return;
    }
    // The front holds the earliest insertions, whatever their dates. Removing them shifts every
    // later position, so the whole index is rebuilt: after the 201st insert, the record at
    // position 1 moves to 0.
    m_records.remove(0, m_records.size() - capacity);
    rebuildIndex();
}

void CancelledTurnIds::insert(const QStringList &ids, const QDateTime &at)
{
    for (const QString &id : ids)
        insert(id, at);
}

std::optional<QDateTime> CancelledTurnIds::cancelledAt(const QString &id) const
{
    const auto it = m_index.constFind(id);
    if (it == m_index.constEnd() || *it < 0 || *it >= m_records.size())
        return std::nullopt;
    return m_records.at(*it).at;
}

void CancelledTurnIds::rebuildIndex()
{
    m_index.clear();
    for (qsizetype i = 0; i < m_records.size(); ++i)
        m_index.insert(m_records.at(i).id, i);
}

QString CancelledTurnIds::defaultsKey()
{
    return defaultsKeyPrefix + AccountScope::pathSegment();
}

void CancelledTurnIds::saveToDefaults(Defaults &defaults) const
{
    QByteArray bytes;
    try {
        // Encoding finishes before the store is touched, so a failure cannot leave a partial value
        // there.
        bytes = JsonEncoder::plain().encode(*this);
    } catch (const EncodingError &) {
        return; // an unencodable date: keep what was stored
    }
    defaults.setData(defaultsKey(), bytes);
}

CancelledTurnIds CancelledTurnIds::loadFromDefaults(Defaults &defaults)
{
    const auto bytes = defaults.data(defaultsKey());
    if (!bytes)
        return {};
    try {
        return JsonDecoder::plain().decode<CancelledTurnIds>(*bytes);
    } catch (const DecodingError &) {
        return {};
    }
}

CancelledTurnIds CancelledTurnIds::decode(const JsonReader &in)
{
    const QList<Record> stored = in.optional<QList<Record>>(u"records").value_or(QList<Record>());
    QList<Record> kept;
    QSet<QString> seen;
    for (const Record &record : stored) {
        // Repeats go before the trim below, so they take up none of the 200 places.
        if (record.id.isEmpty() || seen.contains(record.id))
            continue;
        seen.insert(record.id);
        kept.append(record);
    }
    if (kept.size() > capacity)
        kept.remove(0, kept.size() - capacity);
    CancelledTurnIds result;
    result.m_records = std::move(kept);
    // The index is not part of the JSON, yet cancelledAt, insert and the defaulted equality all
    // read it.
    result.rebuildIndex();
    return result;
}

void CancelledTurnIds::encode(JsonWriter &out) const
{
    out.put(u"records", m_records);
}

namespace CancelledTurn {

QStringList ids(const std::optional<QString> &userMessageId, const std::optional<QString> &assistantPlaceholderId)
{
    QStringList out;
    for (const auto &id : {userMessageId, assistantPlaceholderId}) {
        if (id && !id->isEmpty() && !out.contains(*id))
            out.append(*id);
    }
    return out;
}

std::optional<QString> noteRowId(const QList<Row> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    const Row *best = &rows.first();
    for (const Row &row : rows) {
        // The id breaks ties, so the choice does not depend on the order of the rows: for equal
        // times, "b" wins over "a".
        if (row.createdAt > best->createdAt || (row.createdAt == best->createdAt && best->id < row.id))
            best = &row;
    }
    return best->id;
}

} // namespace CancelledTurn

} // namespace quillstead
