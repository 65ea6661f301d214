/*
 * Turns calendar text already held in memory into occurrences, reminders and identifiers, and
 * makes reminder edits on the same text. The two editing calls take their input as const and hand
 * any result back as new bytes, so a change takes effect only once the caller stores what was
 * returned. An empty optional carries no document to store.
 */
#pragma once

// The calendar module's reads over libical, bounds included; CalendarModule.h says what they answer.

#include "platform/Calendar/CalendarStore.h"

#include <QByteArray>

#include <optional>

namespace quillstead::LibicalReader {

ReadResult<EventOccurrence> occurrences(const QByteArray &bytes, const QString &fileName,
                                        const CalendarCollection &calendar, const QDateTime &from, const QDateTime &to);
ReadResult<StoredReminder> reminders(const QByteArray &bytes, const QString &fileName, const CalendarCollection &list);
QStringList identifiers(const QByteArray &bytes, const QString &fileName, CalendarEntity entity);
std::optional<QByteArray> withReminderChanged(const QByteArray &bytes, const QString &fileName,
                                              const QString &identifier, const ReminderChange &change,
                                              const QDateTime &stamp);
std::optional<QByteArray> withoutReminder(const QByteArray &bytes, const QString &fileName, const QString &identifier);

} // namespace quillstead::LibicalReader
