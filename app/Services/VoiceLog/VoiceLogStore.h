#pragma once

#include "app/Services/VoiceLog/VoiceLogEntry.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

class Clock;
class Defaults;

// A short persisted history of voice turns sent to the assistant: at most 50 entries, newest first,
// written through to the user defaults on every change. The coordinator is its only writer. Sign-out
// clears the list and the stored value, so what was said does not outlive the account that said it. Log
// lines carry ids (and route labels at debug level), never transcripts. Main thread.
class VoiceLogStore : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxEntries = 50;
    static inline const QString entriesKey = QStringLiteral("voiceLog.entries.v1");

    // Each loads what is stored. The first follows the shared defaults and clock in force at each use.
    explicit VoiceLogStore(QObject *parent = nullptr);
    VoiceLogStore(Defaults &defaults, Clock &clock, QObject *parent = nullptr);

    // The process's store unless a test installed another (SharedInstance<VoiceLogStore>).
    static VoiceLogStore &shared();

    const QList<VoiceLogEntry> &entries() const { return m_entries; }

    // Returns the new entry's id.
    QString record(const QString &transcript, const QString &threadId, const std::optional<QString> &messageId);
    // An id no longer in the list changes and writes nothing.
    void attachOutcome(const QString &entryId, const QString &threadId, const QString &messageId,
                       const QString &routeLabel);
    // Empties the list and removes the stored value.
    void clearForSignOut();

Q_SIGNALS:
    void entriesChanged();

private:
    void load();
    void persist();

    Defaults &defaults() const;
    Clock &clock() const;

    Defaults *m_defaults = nullptr; // none: the shared one
    Clock *m_clock = nullptr;
    QList<VoiceLogEntry> m_entries;
};

} // namespace quillstead
