#pragma once

#include "platform/Calendar/CalendarStore.h"

#include <QString>

namespace quillstead {

// Calendars and reminders lists as folders of iCalendar files under a data folder, one file per item
// (the vdir layout other Linux calendar tools read and sync):
//   <data>/Calendars/<source>/<collection>/<uid>.ics   one VEVENT each
//   <data>/Reminders/<source>/<collection>/<uid>.ics   one VTODO each
// Folders are made 0700, files 0600. Access is full while the root (Calendars or Reminders) is a folder
// this process can read and write; the root is made when missing. The default collection ("On this
// computer" / "Calendar", resp. "Reminders") is made on the first write.
class ICalendarFileStore final : public CalendarStore
{
public:
    explicit ICalendarFileStore(QString dataFolder);

    CalendarAuthorization authorization(CalendarEntity entity) override;
    QString createEvent(const NewCalendarEvent &event) override;
    QString createReminder(const NewReminder &reminder) override;

    QString rootOf(CalendarEntity entity) const;
    QString defaultCollectionOf(CalendarEntity entity) const;

    static inline const QString defaultSource = QStringLiteral("On this computer");

    // The iCalendar text of one item. Exposed for tests and the fuzz target.
    static QByteArray eventDocument(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp);
    static QByteArray reminderDocument(const QString &uid, const NewReminder &reminder, const QDateTime &stamp);

private:
    // The default collection, made when missing; throws noWritableCollection.
    QString writableDefaultCollection(CalendarEntity entity) const;
    QString save(CalendarEntity entity, const QString &uid, const QByteArray &document);

    QString m_dataFolder;
};

} // namespace quillstead
