/*
 * Keeps the voice log in memory and mirrors it to the defaults. Construction loads the stored
 * list; after that record adds an entry and returns its id, which attachOutcome later uses to fill
 * in where the turn ended up. Both change the list first, then persist it, then emit
 * entriesChanged, so listeners read the new state.
 */
#include "app/Services/VoiceLog/VoiceLogStore.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QUuid>

#include <algorithm>

namespace quillstead {

VoiceLogStore::VoiceLogStore(QObject *parent)
    : QObject(parent)
{
    load();
}

VoiceLogStore::VoiceLogStore(Defaults &defaults, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_defaults(&defaults)
    , m_clock(&clock)
{
    // Runs after the initialiser list because load reads through defaults(), which needs
    // m_defaults set.
    load();
}

VoiceLogStore &VoiceLogStore::shared()
{
    return SharedInstance<VoiceLogStore>::get();
}

Defaults &VoiceLogStore::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

Clock &VoiceLogStore::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

QString VoiceLogStore::record(const QString &transcript, const QString &threadId,
                              const std::optional<QString> &messageId)
{
    VoiceLogEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    entry.transcript = transcript;
    entry.at = clock().now();
    entry.threadId = threadId;
    entry.messageId = messageId;
    m_entries.prepend(entry);
    // New entries go in at the front, so cutting the tail drops the oldest: a full list of 50
    // grows to 51 and loses its last.
    if (m_entries.size() > maxEntries)
        m_entries.resize(maxEntries);
    persist();
    qCInfo(Log::voiceLog, "record id=%s thread=%s", qUtf8Printable(entry.id), qUtf8Printable(threadId));
    Q_EMIT entriesChanged();
    return entry.id;
}

void VoiceLogStore::attachOutcome(const QString &entryId, const QString &threadId, const QString &messageId,
                                  const QString &routeLabel)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const VoiceLogEntry &entry) { return entry.id == entryId; });
    // The entry may have been pushed out by newer ones, or cleared at sign-out, since record
    // returned its id.
    if (it == m_entries.end())
        return;
    it->threadId = threadId;
    it->messageId = messageId;
    it->routeLabel = routeLabel;
    persist();
    // A label can name a recipient ("Sam · Slack"): shown at debug level only.
    qCInfo(Log::voiceLog, "attachOutcome id=%s", qUtf8Printable(entryId));
    qCDebug(Log::voiceLog, "attachOutcome id=%s route=%s", qUtf8Printable(entryId), qUtf8Printable(routeLabel));
    Q_EMIT entriesChanged();
}

void VoiceLogStore::clearForSignOut()
{
    const qsizetype count = m_entries.size();
    m_entries.clear();
    // The key is removed, not set to an empty list, so the next load finds no bytes and returns
    // early.
    defaults().remove(entriesKey);
    qCInfo(Log::voiceLog, "clearForSignOut: removed %lld entries", qlonglong(count));
    Q_EMIT entriesChanged();
}

void VoiceLogStore::load()
{
    // Nothing stored is the normal first run and is not logged. Loading emits no signal, so a new
    // listener reads entries() itself.
    const std::optional<QByteArray> bytes = defaults().data(entriesKey);
    if (!bytes)
        return;
    QString error;
    std::optional<QList<VoiceLogEntry>> decoded = VoiceLogCoding::decode(*bytes, &error);
    if (!decoded) {
        qCCritical(Log::voiceLog, "load failed: %s", qUtf8Printable(error));
        return;
    }
    m_entries = std::move(*decoded);
}

void VoiceLogStore::persist()
{
    QByteArray bytes;
    try {
        bytes = VoiceLogCoding::encode(m_entries);
    } catch (const EncodingError &failure) {
        qCCritical(Log::voiceLog, "persist failed: %s", failure.what());
        // The bytes stored earlier stay in place, while the list in memory keeps its change.
        return;
    }
    defaults().setData(entriesKey, bytes);
}

} // namespace quillstead
