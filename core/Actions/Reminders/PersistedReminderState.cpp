/*
 * Keeps per-id reminder snapshots as one JSON object in the defaults store. Reading runs from
 * all() through decode() to readSnapshot(), which accepts an entry whole or rejects it. The
 * mutators load the map, change it and finish in write(), which goes back to the raw stored object
 * so that rejected entries can be merged in again. Each mutation is a complete load, change and
 * store cycle without a lock, so two of them must not overlap.
 */
#include "core/Actions/Reminders/PersistedReminderState.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <limits>

namespace quillstead {

using namespace Reminders;

namespace {

// Accepts an entry only if every part has the expected type. The empty result also steers write(),
// which erases what this can read and carries over what it cannot, so loosening or tightening a
// check here changes what survives a store.
std::optional<PersistedReminderState::Snapshot> readSnapshot(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue channel = object.value(QLatin1String("channel"));
    const QJsonValue status = object.value(QLatin1String("status"));
    const QJsonValue sources = object.value(QLatin1String("sources"));
    const QJsonValue fireCount = object.value(QLatin1String("fireCount"));
    if (!id.isString() || !title.isString() || !channel.isString() || !status.isString() || !sources.isArray())
        return std::nullopt;
    const std::optional<Status> parsedStatus = statusFromRaw(status.toString());
    const std::optional<qint64> count = wholeNumber(fireCount);
    // The count is held in 64 bits until it is known to fit an int: 2147483647 passes, while
    // 2147483648 rejects the entry instead of wrapping in the cast below.
    if (!parsedStatus || !count || *count < std::numeric_limits<int>::min() || *count > std::numeric_limits<int>::max())
        return std::nullopt;
    PersistedReminderState::Snapshot snapshot;
    snapshot.id = id.toString();
    snapshot.title = title.toString();
    snapshot.channel = channel.toString();
    snapshot.status = *parsedStatus;
    snapshot.fireCount = int(*count);
    // One source that is not text rejects the whole entry, even if earlier ones were already
    // appended.
    for (const QJsonValue &source : sources.toArray()) {
        if (!source.isString())
            return std::nullopt;
        snapshot.sources.append(source.toString());
    }
    // A missing key and a null both mean no fire time. Any other value must convert, so a damaged
    // time is not mistaken for an absent one.
    const QJsonValue fireDate = object.value(QLatin1String("fireDate"));
    if (!fireDate.isUndefined() && !fireDate.isNull()) {
        if (!fireDate.isDouble())
            return std::nullopt;
        snapshot.fireDate = ChatDateCoding::fromReferenceSeconds(fireDate.toDouble());
        if (!snapshot.fireDate)
            return std::nullopt;
    }
    return snapshot;
}

// Mirror of readSnapshot(): a key or type changed on one side only would make newly written
// entries unreadable at the next load.
QJsonObject writeSnapshot(const PersistedReminderState::Snapshot &snapshot)
{
    QJsonObject object{
        {QStringLiteral("id"), snapshot.id},
        {QStringLiteral("title"), snapshot.title},
        {QStringLiteral("channel"), snapshot.channel},
        {QStringLiteral("status"), rawValue(snapshot.status)},
        {QStringLiteral("sources"), QJsonArray::fromStringList(snapshot.sources)},
        {QStringLiteral("fireCount"), snapshot.fireCount},
    };
    if (snapshot.fireDate)
        object.insert(QStringLiteral("fireDate"), ChatDateCoding::referenceSeconds(*snapshot.fireDate));
    return object;
}

// Returns the raw object and not a decoded Map, because decode() leaves out the very entries
// write() has to carry over. Absent bytes and bytes that are not a JSON object both give an empty
// object.
QJsonObject storedObject(const Defaults &defaults)
{
    const std::optional<QByteArray> bytes = defaults.data(PersistedReminderState::defaultsKey);
    if (!bytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace

PersistedReminderState::PersistedReminderState(Defaults *defaults)
    : m_defaults(defaults)
{
}

// Resolved on each call, so the shared store is not requested until something is read or written.
// A given store is held by plain pointer and must outlive this object.
Defaults &PersistedReminderState::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

std::optional<PersistedReminderState::Map> PersistedReminderState::decode(const QByteArray &bytes,
                                                                          QStringList *unreadableIds)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Map map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<Snapshot> snapshot = readSnapshot(it.value());
        // The id inside must equal the key, since later code uses either one: pruning compares
        // keys, allOrphans() compares snapshot ids. Key "a" holding id "b" is reported as
        // unreadable.
        if (snapshot && snapshot->id == it.key())
            map.insert(it.key(), std::move(*snapshot));
        else if (unreadableIds)
            unreadableIds->append(it.key());
    }
    return map;
}

// Holds just what the map names; carrying over unreadable entries is left to write().
QByteArray PersistedReminderState::encode(const Map &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), writeSnapshot(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

PersistedReminderState::Map PersistedReminderState::all() const
{
    const std::optional<QByteArray> bytes = defaults().data(defaultsKey);
    if (!bytes)
        return {};
    return decode(*bytes).value_or(Map());
}

void PersistedReminderState::write(const Map &map, const QStringList &forget)
{
    // An entry this version cannot read (a status from a later one) is carried over untouched.
    QJsonObject object = storedObject(defaults());
    // With a readable and b and c unreadable in the store, a map of {a} and forget of {c}, a and c
    // are erased, b stays, and a is then inserted from the map. Readable entries go even when the
    // map lacks them, which is how a removal reaches the store.
    for (auto it = object.begin(); it != object.end();) {
        const bool readable = readSnapshot(it.value()).has_value();
        if (readable || map.contains(it.key()) || forget.contains(it.key()))
            it = object.erase(it);
        else
            ++it;
    }
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), writeSnapshot(it.value()));
    defaults().setData(defaultsKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
    defaults().sync();
}

void PersistedReminderState::setAll(const Map &map)
{
    write(map, {});
}

// Filled by position, so the order must follow the fields of Snapshot; swapping title and channel
// there would still compile. Kind, recurrence and cron expression are not kept.
PersistedReminderState::Snapshot PersistedReminderState::snapshotOf(const Reminder &reminder)
{
    return Snapshot{reminder.id,     reminder.title,   reminder.channel,  reminder.fireDate,
                    reminder.status, reminder.sources, reminder.fireCount};
}

void PersistedReminderState::set(const Reminder &reminder)
{
    Map map = all();
    map.insert(reminder.id, snapshotOf(reminder));
    setAll(map);
}

void PersistedReminderState::remove(const QString &id)
{
    Map map = all();
    map.remove(id);
    // The id is also passed as one to forget, because an unreadable entry never got into the map
    // and removing it there would have no effect.
    write(map, {id});
}

void PersistedReminderState::pruneAppleSnoozed(const QSet<QString> &keeping, const QString &appleChannel)
{
    Map map = all();
    // Ids are collected first and removed afterwards, so the map does not change under the
    // iterator. With nothing to drop, the store is not written.
    QStringList dropped;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->channel == appleChannel && it->status == Status::snoozed && !keeping.contains(it.key()))
            dropped.append(it.key());
    }
    if (dropped.isEmpty())
        return;
    for (const QString &id : std::as_const(dropped))
        map.remove(id);
    setAll(map);
}

QList<PersistedReminderState::Snapshot> PersistedReminderState::allOrphans(const QSet<QString> &excluding) const
{
    QList<Snapshot> orphans;
    const Map map = all();
    for (const Snapshot &snapshot : map) {
        if (snapshot.status == Status::completed && !excluding.contains(snapshot.id))
            orphans.append(snapshot);
    }
    return orphans;
}

} // namespace quillstead
