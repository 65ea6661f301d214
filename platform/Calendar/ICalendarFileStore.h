#pragma once

#include "platform/Calendar/CalendarStore.h"

#include <QString>

#include <functional>

namespace quillstead {

// Calendars and reminders lists as folders of iCalendar files under a data folder, one file per item
// (the vdir layout other Linux calendar tools read and sync):
//   <data>/Calendars/<source>/<collection>/<uid>.ics   one VEVENT each
//   <data>/Reminders/<source>/<collection>/<uid>.ics   one VTODO each
// Folders are made 0700, files 0600. Access is full while the root (Calendars or Reminders) is a folder
// this process can read and write; the root is made when missing. The default collection ("On this
// computer" / "Calendar", resp. "Reminders") is made on the first write.
//
// Other programs (a sync client, another calendar) write these folders too. A change to an item's
// file reads it, makes the change, and reads it again just before writing: when another program
// wrote it meanwhile, the change is made again to what that program wrote, so its edits stay; a file
// that keeps changing under the write is left as it is and the change refused (changedMeanwhile).
class ICalendarFileStore final : public CalendarStore
{
public:
    explicit ICalendarFileStore(QString dataFolder);

    CalendarAuthorization authorization(CalendarEntity entity) override;
    QString createEvent(const NewCalendarEvent &event) override;
    QString createReminder(const NewReminder &reminder) override;
    // Source title = the source folder's name; title = the collection's "displayname" file, else its
    // folder's name; writable = the folder is.
    QList<CalendarCollection> collections(CalendarEntity entity) override;
    std::optional<CalendarCollection> defaultCollection(CalendarEntity entity) override;
    ReadResult<EventOccurrence> occurrences(const QDateTime &from, const QDateTime &to,
                                            const QStringList &collections) override;
    ReadResult<StoredReminder> reminders(const QStringList &lists) override;
    std::optional<CalendarEntity> lookup(const QString &identifier) override;
    // Writes the whole file again through AtomicFile, keeping every other property and item.
    void updateReminder(const QString &identifier, const ReminderChange &change) override;
    // Removes the file, or only the item when the file holds others.
    void removeReminder(const QString &identifier) override;
    // Both roots, their source folders, every collection and its item files (a file written in place is
    // reported only by a watch on the file itself).
    QStringList watchedPaths() override;

    QString rootOf(CalendarEntity entity) const;
    QString defaultCollectionOf(CalendarEntity entity) const;

    static inline const QString defaultSource = QStringLiteral("On this computer");
    // The refusal of a change whose file another program kept writing while it was saved.
    static inline const QString changedMeanwhile
        = QStringLiteral("another program kept changing it while Ondi saved it; try again");
    // How often a change is made again to a file another program wrote meanwhile.
    static constexpr int writeAttempts = 3;

    // Runs between reading an item's file and writing it back; tests write the file there, as another
    // program would.
    void setBeforeWrite(std::function<void(const QString &path)> hook) { m_beforeWrite = std::move(hook); }

    // The iCalendar text of one item, made by the calendar module; empty without it. Exposed for tests.
    static QByteArray eventDocument(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp);
    static QByteArray reminderDocument(const QString &uid, const NewReminder &reminder, const QDateTime &stamp);

private:
    // The default collection, made when missing; throws noWritableCollection.
    QString writableDefaultCollection(CalendarEntity entity) const;
    QString save(CalendarEntity entity, const std::optional<QString> &collection, const QString &uid,
                 const QByteArray &document);
    bool isCollectionOf(CalendarEntity entity, const QString &path) const;
    static CalendarCollection collectionAt(const QString &path);
    std::optional<QString> fileOf(CalendarEntity entity, const QString &identifier);
    // The reminder's file as `change` makes it of its bytes (empty: remove the file; none: no such
    // reminder), made to what the file holds just before the write. Throws CalendarStoreError.
    using FileChange = std::function<std::optional<QByteArray>(const QByteArray &bytes, const QString &fileName)>;
    void rewriteReminder(const QString &identifier, const FileChange &change, const char *what);

    QString m_dataFolder;
    std::function<void(const QString &path)> m_beforeWrite;
};

} // namespace quillstead
