#include "platform/Calendar/ICalendarFileStore.h"

#include "platform/Calendar/ICalendarReader.h"
#include "platform/Calendar/ICalendarTime.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

namespace quillstead {

namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Makes every missing folder of the path, each 0700; folders that exist keep their mode.
bool makePrivateFolders(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir();
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath() || !makePrivateFolders(parent))
        return false;
    return QDir(parent).mkdir(info.fileName(), ownerOnly) || QFileInfo(path).isDir();
}

bool usableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isWritable() && info.isExecutable();
}

// TEXT values may hold tabs and line breaks (which the writer escapes) but no other control
// characters; a lone carriage return would end the line for some readers.
QByteArray textValue(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u'\r') {
            clean.append(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (ch == u'\t' || ch == u'\n' || (ch >= 0x20 && ch != 0x7f)) {
            clean.append(QChar(ch));
        }
    }
    return clean.toUtf8();
}

struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

Component item(icalcomponent_kind kind, const QString &uid, const QString &title, const std::optional<QString> &notes,
               const QDateTime &stamp)
{
    Component component(icalcomponent_new(kind));
    icalcomponent_add_property(component.get(), icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(component.get(), icalproperty_new_dtstamp(icalTime(stamp, true)));
    icalcomponent_add_property(component.get(), icalproperty_new_summary(textValue(title).constData()));
    if (notes && !notes->isEmpty())
        icalcomponent_add_property(component.get(), icalproperty_new_description(textValue(*notes).constData()));
    return component;
}

QByteArray document(Component item)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillstead//Quillstead//EN"));
    icalcomponent_add_component(calendar.get(), item.release()); // the calendar owns it now
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes = ICalendarReader::serialize(text);
    std::free(text);
    return bytes;
}

QString newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

ICalendarFileStore::ICalendarFileStore(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

QString ICalendarFileStore::rootOf(CalendarEntity entity) const
{
    return QDir(m_dataFolder)
        .filePath(entity == CalendarEntity::event ? QStringLiteral("Calendars") : QStringLiteral("Reminders"));
}

QString ICalendarFileStore::defaultCollectionOf(CalendarEntity entity) const
{
    const QString collection
        = entity == CalendarEntity::event ? QStringLiteral("Calendar") : QStringLiteral("Reminders");
    return QDir(rootOf(entity)).filePath(defaultSource + QLatin1Char('/') + collection);
}

CalendarAuthorization ICalendarFileStore::authorization(CalendarEntity entity)
{
    const QString root = rootOf(entity);
    if (!makePrivateFolders(root) || !usableFolder(root)) {
        qCWarning(Log::app, "ICalendarFileStore::authorization: %s is not a folder this user can read and write",
                  qPrintable(root));
        return CalendarAuthorization::denied;
    }
    return CalendarAuthorization::fullAccess;
}

QString ICalendarFileStore::writableDefaultCollection(CalendarEntity entity) const
{
    const QString collection = defaultCollectionOf(entity);
    if (!makePrivateFolders(collection) || !usableFolder(collection))
        throw CalendarStoreError(CalendarStoreError::Kind::noWritableCollection, collection);
    return collection;
}

QString ICalendarFileStore::save(CalendarEntity entity, const std::optional<QString> &collection, const QString &uid,
                                 const QByteArray &document)
{
    QString folder;
    if (collection
        && QFileInfo(*collection).absoluteFilePath() != QFileInfo(defaultCollectionOf(entity)).absoluteFilePath()) {
        // Only a collection of this store's own root.
        if (!isCollectionOf(entity, *collection) || !usableFolder(*collection))
            throw CalendarStoreError(CalendarStoreError::Kind::noWritableCollection, *collection);
        folder = *collection;
    } else {
        folder = writableDefaultCollection(entity);
    }
    const QString path = QDir(folder).filePath(uid + QStringLiteral(".ics"));
    if (const std::optional<QString> failure = AtomicFile::writePrivate(path, document)) {
        qCWarning(Log::app, "ICalendarFileStore::save: %s", qPrintable(*failure));
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, *failure);
    }
    return uid;
}

QByteArray ICalendarFileStore::eventDocument(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp)
{
    Component component = item(ICAL_VEVENT_COMPONENT, uid, event.title, event.notes, stamp);
    // Stored in UTC: the instant is what the proposal fixed; its offset names no zone to keep.
    icalcomponent_add_property(component.get(), icalproperty_new_dtstart(icalTime(event.start, true)));
    icalcomponent_add_property(component.get(), icalproperty_new_dtend(icalTime(event.end, true)));
    if (event.location && !event.location->isEmpty())
        icalcomponent_add_property(component.get(), icalproperty_new_location(textValue(*event.location).constData()));
    return document(std::move(component));
}

QByteArray ICalendarFileStore::reminderDocument(const QString &uid, const NewReminder &reminder, const QDateTime &stamp)
{
    Component component = item(ICAL_VTODO_COMPONENT, uid, reminder.title, reminder.notes, stamp);
    if (const std::optional<DueComponents> due = reminder.due) {
        // Floating: no zone, the wall-clock fields as given.
        icalcomponent_add_property(component.get(), icalproperty_new_due(icalDue(*due)));
    }
    if (const std::optional<QDateTime> alarm = reminder.alarm) {
        icalcomponent *valarm = icalAbsoluteAlarm(*alarm, textValue(reminder.title).constData());
        icalcomponent_add_component(component.get(), valarm); // the item owns it now
    }
    return document(std::move(component));
}

QString ICalendarFileStore::createEvent(const NewCalendarEvent &event)
{
    const QString uid = newUid();
    return save(CalendarEntity::event, event.collection, uid, eventDocument(uid, event, Clock::shared().now()));
}

QString ICalendarFileStore::createReminder(const NewReminder &reminder)
{
    const QString uid = newUid();
    return save(CalendarEntity::reminder, reminder.collection, uid,
                reminderDocument(uid, reminder, Clock::shared().now()));
}

bool ICalendarFileStore::isCollectionOf(CalendarEntity entity, const QString &path) const
{
    const QFileInfo info(path);
    return QFileInfo(QFileInfo(info.absolutePath()).absolutePath()).absoluteFilePath()
        == QFileInfo(rootOf(entity)).absoluteFilePath();
}

CalendarCollection ICalendarFileStore::collectionAt(const QString &path)
{
    const QFileInfo info(path);
    QString title = info.fileName();
    QFile name(QDir(path).filePath(QStringLiteral("displayname")));
    if (name.open(QIODevice::ReadOnly)) {
        const QString named = QString::fromUtf8(name.read(1024)).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!named.isEmpty())
            title = named;
    }
    return {info.absoluteFilePath(), title, QFileInfo(info.absolutePath()).fileName(), usableFolder(path)};
}

QList<CalendarCollection> ICalendarFileStore::collections(CalendarEntity entity)
{
    QList<CalendarCollection> out;
    const QDir root(rootOf(entity));
    for (const QString &source : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root.filePath(source));
        for (const QString &collection : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out.append(collectionAt(folder.filePath(collection)));
    }
    return out;
}

std::optional<CalendarCollection> ICalendarFileStore::defaultCollection(CalendarEntity entity)
{
    const QString path = defaultCollectionOf(entity);
    if (QFileInfo(path).isDir())
        return collectionAt(path);
    // Made on the first write, so it counts as writable while its root is.
    if (authorization(entity) != CalendarAuthorization::fullAccess)
        return std::nullopt;
    return CalendarCollection{QFileInfo(path).absoluteFilePath(), QFileInfo(path).fileName(), defaultSource, true};
}

namespace {

// The item files of a collection, in name order; hidden files and folders are not items.
QStringList itemFiles(const QString &collection)
{
    return QDir(collection).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
}

QByteArray readItem(const QString &path)
{
    QFile file(path);
    if (file.size() > ICalendarReader::maxFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(ICalendarReader::maxFileBytes + 1);
}

} // namespace

QList<EventOccurrence> ICalendarFileStore::occurrences(const QDateTime &from, const QDateTime &to,
                                                       const QStringList &names)
{
    QList<EventOccurrence> out;
    for (const QString &name : names) {
        if (!isCollectionOf(CalendarEntity::event, name))
            continue;
        const CalendarCollection calendar = collectionAt(name);
        for (const QString &file : itemFiles(name))
            out += ICalendarReader::occurrences(readItem(QDir(name).filePath(file)), file, calendar, from, to);
    }
    return out;
}

QList<StoredReminder> ICalendarFileStore::reminders(const QStringList &names)
{
    QList<StoredReminder> out;
    for (const QString &name : names) {
        if (!isCollectionOf(CalendarEntity::reminder, name))
            continue;
        const CalendarCollection list = collectionAt(name);
        for (const QString &file : itemFiles(name))
            out += ICalendarReader::reminders(readItem(QDir(name).filePath(file)), file, list);
    }
    return out;
}

std::optional<QString> ICalendarFileStore::fileOf(CalendarEntity entity, const QString &identifier)
{
    // The file named after the identifier first: every item this store writes is found at once.
    for (const CalendarCollection &collection : collections(entity)) {
        const QString named = QDir(collection.identifier).filePath(identifier + QStringLiteral(".ics"));
        if (QFileInfo(named).isFile()
            && ICalendarReader::identifiers(readItem(named), QFileInfo(named).fileName(), entity).contains(identifier))
            return named;
    }
    for (const CalendarCollection &collection : collections(entity)) {
        for (const QString &file : itemFiles(collection.identifier)) {
            const QString path = QDir(collection.identifier).filePath(file);
            if (ICalendarReader::identifiers(readItem(path), file, entity).contains(identifier))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<CalendarEntity> ICalendarFileStore::lookup(const QString &identifier)
{
    if (fileOf(CalendarEntity::reminder, identifier))
        return CalendarEntity::reminder;
    if (fileOf(CalendarEntity::event, identifier))
        return CalendarEntity::event;
    return std::nullopt;
}

void ICalendarFileStore::updateReminder(const QString &identifier, const ReminderChange &change)
{
    const std::optional<QString> path = fileOf(CalendarEntity::reminder, identifier);
    const std::optional<QByteArray> changed = path
        ? ICalendarReader::withReminderChanged(readItem(*path), QFileInfo(*path).fileName(), identifier, change,
                                               Clock::shared().now())
        : std::nullopt;
    if (!changed)
        throw CalendarStoreError(CalendarStoreError::Kind::notFound, identifier);
    if (const std::optional<QString> failure = AtomicFile::writePrivate(*path, *changed)) {
        qCWarning(Log::app, "ICalendarFileStore::updateReminder: %s", qPrintable(*failure));
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, *failure);
    }
}

void ICalendarFileStore::removeReminder(const QString &identifier)
{
    const std::optional<QString> path = fileOf(CalendarEntity::reminder, identifier);
    const std::optional<QByteArray> rest = path
        ? ICalendarReader::withoutReminder(readItem(*path), QFileInfo(*path).fileName(), identifier)
        : std::nullopt;
    if (!rest)
        throw CalendarStoreError(CalendarStoreError::Kind::notFound, identifier);
    // A file holding other items keeps them.
    const std::optional<QString> failure = rest->isEmpty()
        ? (QFile::remove(*path) ? std::nullopt : std::optional<QString>(QStringLiteral("cannot remove ") + *path))
        : AtomicFile::writePrivate(*path, *rest);
    if (failure) {
        qCWarning(Log::app, "ICalendarFileStore::removeReminder: %s", qPrintable(*failure));
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, *failure);
    }
}

QStringList ICalendarFileStore::watchedFolders()
{
    QStringList out;
    for (const CalendarEntity entity : {CalendarEntity::event, CalendarEntity::reminder}) {
        const QString root = rootOf(entity);
        if (!QFileInfo(root).isDir())
            continue;
        out.append(root);
        const QDir rootDir(root);
        for (const QString &source : rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out.append(rootDir.filePath(source));
        for (const CalendarCollection &collection : collections(entity))
            out.append(collection.identifier);
    }
    return out;
}

} // namespace quillstead
