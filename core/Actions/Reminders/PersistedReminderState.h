#pragma once

// What only this computer knows about a reminder (status, a copy of its title, channel and time, the
// merged sources, the fire count), per reminder id, as compact JSON under one user-defaults key. No
// cache: every read decodes the stored bytes afresh, every write stores the whole map. An entry that
// cannot be read is skipped, and kept as it was when the map is written back. Main thread.

#include "core/Actions/Reminders/Reminder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

namespace quillstead {

class Defaults;

class PersistedReminderState
{
public:
    struct Snapshot
    {
        QString id;
        QString title;
        QString channel;
        std::optional<QDateTime> fireDate;
        Reminders::Status status = Reminders::Status::active;
        QStringList sources;
        int fireCount = 0;
        bool operator==(const Snapshot &) const = default;
    };
    using Map = QMap<QString, Snapshot>;

    static inline const QString defaultsKey = QStringLiteral("quillstead.reminders.state.v1");

    // The process's user defaults unless a store is given (not owned).
    explicit PersistedReminderState(Defaults *defaults = nullptr);

    Map all() const;
    // Replaces every readable entry; unreadable ones whose id the map does not name stay as stored.
    void setAll(const Map &map);
    void set(const Reminders::Reminder &reminder);
    // Forgets one id, readable or not.
    void remove(const QString &id);
    // Drops the snoozed entries of `appleChannel` whose id is not among those still present there.
    void pruneAppleSnoozed(const QSet<QString> &keeping, const QString &appleChannel);
    // Completed entries whose id is not in the set.
    QList<Snapshot> allOrphans(const QSet<QString> &excluding) const;

    static Snapshot snapshotOf(const Reminders::Reminder &reminder);
    // The stored form, one object per id; nothing for bytes that are not a JSON object.
    static std::optional<Map> decode(const QByteArray &bytes, QStringList *unreadableIds = nullptr);
    static QByteArray encode(const Map &map);

private:
    Defaults &defaults() const;
    void write(const Map &map, const QStringList &forget);

    Defaults *m_defaults;
};

} // namespace quillstead
