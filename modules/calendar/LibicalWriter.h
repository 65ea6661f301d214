#pragma once

// The iCalendar text the file store writes: its new items, and any calendar written back.

#include "platform/Calendar/CalendarStore.h"

#include <QByteArray>

#include <libical/ical.h>

namespace quillstead::LibicalWriter {

// ICalendarFileStore's documents of one item (see there).
QByteArray eventDocument(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp);
QByteArray reminderDocument(const QString &uid, const NewReminder &reminder, const QDateTime &stamp);

// A TEXT value as this store writes it: tabs and line breaks kept (a lone CR one too), no other
// control character.
QByteArray textValue(const QString &text);

// The calendar as this store writes it: CRLF lines folded at 75 octets.
QByteArray serialize(icalcomponent *calendar);

} // namespace quillstead::LibicalWriter
