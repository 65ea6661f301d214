/*
 * Keeps calendars and reminders lists on disk as two levels of folders under a root per kind, and
 * turns store calls into file reads and writes. The iCalendar text itself is parsed and made by
 * the calendar module; this code picks the folders, opens the files and passes bytes across. A
 * create makes the document first and then saves it under a fresh identifier, while an update or
 * removal searches for the file holding the reminder and rewrites it through one shared retry
 * loop. Nothing read is cached: collections and items are listed from disk on every call.
 */
#include "platform/Calendar/ICalendarFileStore.h"

#include "platform/Calendar/CalendarModule.h"

#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillstead {

namespace {

// Execute is included because a folder needs it to be entered.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Makes every missing folder of the path, each 0700; folders that exist keep their mode.
bool makePrivateFolders(const QString &path)
{
    const QFileInfo info(path);
    // Ends the recursion at the deepest folder that exists. A plain file in that place gives
    // false, so nothing is made beneath it.
    if (info.exists())
        return info.isDir();
    const QString parent = info.absolutePath();
    // A path that is its own parent is the top of the file system; without this test a missing top
    // would recurse for ever.
    if (parent == info.absoluteFilePath() || !makePrivateFolders(parent))
        return false;
    // mkdir also fails when another process made the folder in between, which is fine here. The
    // second test uses a fresh QFileInfo because `info` may still hold the earlier answer that
    // nothing was there.
    return QDir(parent).mkdir(info.fileName(), ownerOnly) || QFileInfo(path).isDir();
}

bool usableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isWritable() && info.isExecutable();
}

// The result serves as both the item's UID and its file name, which lets fileOf find the item
// without reading the other files.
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

// For a data folder /d this gives /d/Calendars/On this computer/Calendar for events and
// /d/Reminders/On this computer/Reminders for reminders. Only the path is built; nothing is made.
QString ICalendarFileStore::defaultCollectionOf(CalendarEntity entity) const
{
    const QString collection
        = entity == CalendarEntity::event ? QStringLiteral("Calendar") : QStringLiteral("Reminders");
    return QDir(rootOf(entity)).filePath(defaultSource + QLatin1Char('/') + collection);
}

CalendarAuthorization ICalendarFileStore::authorization(CalendarEntity entity)
{
    const QString root = rootOf(entity);
    // The order matters: the root is made first, so a first run with no folders yet answers
    // fullAccess rather than denied.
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
    // Makes the root and the source folder on the way, so a create works without an earlier call
    // to authorization. The error carries the path as its text.
    if (!makePrivateFolders(collection) || !usableFolder(collection))
        throw CalendarStoreError(CalendarStoreError::Kind::noWritableCollection, collection);
    return collection;
}

QString ICalendarFileStore::save(CalendarEntity entity, const std::optional<QString> &collection, const QString &uid,
                                 const QByteArray &document)
{
    // No document without the calendar module (ProgramModule logged why): nothing is made or written.
    if (document.isEmpty()) {
        const QString failure = QStringLiteral("no iCalendar writer for ") + uid;
        qCWarning(Log::app, "ICalendarFileStore::save: %s", qPrintable(failure));
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, failure);
    }
    QString folder;
    // Naming the default collection is treated like naming none, because defaultCollection hands
    // out its path before the folder exists and only the other branch makes it. Any other
    // collection must already be there: a missing one fails usableFolder and is refused.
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
    // Refused, not tried again later: the person is told and may ask again.
    if (const std::optional<QString> failure = AtomicFile::writePrivateOnce(path, document)) {
        qCWarning(Log::app, "ICalendarFileStore::save: %s", qPrintable(*failure));
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, *failure);
    }
    return uid;
}

QByteArray ICalendarFileStore::eventDocument(const QString &uid, const NewCalendarEvent &event, const QDateTime &stamp)
{
    const CalendarModule *module = CalendarModule::get();
    return module ? module->eventDocument(uid, event, stamp) : QByteArray();
}

QByteArray ICalendarFileStore::reminderDocument(const QString &uid, const NewReminder &reminder, const QDateTime &stamp)
{
    const CalendarModule *module = CalendarModule::get();
    return module ? module->reminderDocument(uid, reminder, stamp) : QByteArray();
}

// The same uid goes into the document and the file name; two different ones would send every later
// search for the item through the slow pass of fileOf.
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

// Compares paths only: the folder two levels above must be the root. With root /d/Calendars,
// /d/Calendars/Work/Team climbs to /d/Calendars and passes, while /d/Calendars/Work climbs to /d
// and fails. Existence is not checked, so callers that write test the folder as well.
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
        // Only the first line of the first 1024 bytes counts, trimmed. A file that is empty or
        // starts with a blank line leaves the folder's name as the title.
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
    // The order is by source folder and then by collection folder, not by the title shown. A
    // missing root lists nothing, so the result is empty.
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
    // The identifier is the absolute path, as in collectionAt, so it stays the same once the
    // folder is made. The title is the folder's name, as no displayname file can exist yet.
    return CalendarCollection{QFileInfo(path).absoluteFilePath(), QFileInfo(path).fileName(), defaultSource, true};
}

namespace {

// The item files of a collection, in name order; hidden files and folders are not items.
QStringList itemFiles(const QString &collection)
{
    return QDir(collection).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
}

// At most one byte over the reader's bound, so the reader sees a file too large; none when the file
// cannot be opened.
std::optional<QByteArray> openedItem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file of exactly 1048576 bytes is read whole; a larger one yields 1048577 bytes, which is
    // enough to exceed the bound without loading the rest.
    return file.read(CalendarModule::maxFileBytes + 1);
}

// For searching only, where a file that cannot be opened simply matches nothing. Code that must
// tell such a file from an empty one calls openedItem.
QByteArray readItem(const QString &path)
{
    return openedItem(path).value_or(QByteArray());
}

// One item file read into `out`; a file that cannot be opened or read whole is named by its path.
template <typename Item, typename Read>
void readItemFile(const QString &collection, const QString &file, ReadResult<Item> &out, const Read &read)
{
    const QString path = QDir(collection).filePath(file);
    const std::optional<QByteArray> bytes = openedItem(path);
    if (!bytes) {
        out.unreadable.append({path, UnreadableFile::Reason::cannotOpen});
        return;
    }
    ReadResult<Item> items = read(*bytes);
    // Items are kept even when the same file is also reported, since a damaged file may still give
    // some of them.
    out.items += std::move(items.items);
    // The full path replaces the name the reader reports, because files in different collections
    // can share a name.
    for (const UnreadableFile &unreadable : items.unreadable)
        out.unreadable.append({path, unreadable.reason});
}

} // namespace

ReadResult<EventOccurrence> ICalendarFileStore::occurrences(const QDateTime &from, const QDateTime &to,
                                                            const QStringList &names)
{
    ReadResult<EventOccurrence> out;
    const CalendarModule *module = CalendarModule::get();
    for (const QString &name : names) {
        // A path outside the event root, such as a reminders list, is skipped without an error.
        if (!isCollectionOf(CalendarEntity::event, name))
            continue;
        const CalendarCollection calendar = collectionAt(name);
        for (const QString &file : itemFiles(name)) {
            readItemFile(name, file, out, [&](const QByteArray &bytes) {
                // Without the module the files are still opened, so those that cannot be are
                // reported while the rest add nothing.
                return module ? module->occurrences(bytes, file, calendar, from, to) : ReadResult<EventOccurrence>();
            });
        }
    }
    return out;
}

// Works like occurrences, but on the reminders root and without a time window.
ReadResult<StoredReminder> ICalendarFileStore::reminders(const QStringList &names)
{
    ReadResult<StoredReminder> out;
    const CalendarModule *module = CalendarModule::get();
    for (const QString &name : names) {
        if (!isCollectionOf(CalendarEntity::reminder, name))
            continue;
        const CalendarCollection list = collectionAt(name);
        for (const QString &file : itemFiles(name)) {
            readItemFile(name, file, out, [&](const QByteArray &bytes) {
                return module ? module->reminders(bytes, file, list) : ReadResult<StoredReminder>();
            });
        }
    }
    return out;
}

// Searches in two passes, and the first match wins. For identifier A1 the first pass tries only
// A1.ics in each collection; the second reads every item file, for items that other programs
// stored under different names. An identifier found nowhere therefore costs a read of the whole
// root.
std::optional<QString> ICalendarFileStore::fileOf(CalendarEntity entity, const QString &identifier)
{
    const CalendarModule *module = CalendarModule::get();
    if (!module)
        return std::nullopt;
    // The file named after the identifier first: every item this store writes is found at once.
    for (const CalendarCollection &collection : collections(entity)) {
        const QString named = QDir(collection.identifier).filePath(identifier + QStringLiteral(".ics"));
        // The name alone is not proof: the file may hold an item with another UID or of the other
        // kind, so its content is checked too.
        if (QFileInfo(named).isFile()
            && module->identifiers(readItem(named), QFileInfo(named).fileName(), entity).contains(identifier))
            return named;
    }
    for (const CalendarCollection &collection : collections(entity)) {
        for (const QString &file : itemFiles(collection.identifier)) {
            const QString path = QDir(collection.identifier).filePath(file);
            if (module->identifiers(readItem(path), file, entity).contains(identifier))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<CalendarEntity> ICalendarFileStore::lookup(const QString &identifier)
{
    // Reminders are asked first, so an identifier present under both roots is reported as a
    // reminder.
    if (fileOf(CalendarEntity::reminder, identifier))
        return CalendarEntity::reminder;
    if (fileOf(CalendarEntity::event, identifier))
        return CalendarEntity::event;
    return std::nullopt;
}

void ICalendarFileStore::rewriteReminder(const QString &identifier, const FileChange &change, const char *what)
{
    for (int attempt = 1; attempt <= writeAttempts; ++attempt) {
        // Looked up again each time: another program may have moved the item to another file.
        const std::optional<QString> path = fileOf(CalendarEntity::reminder, identifier);
        // No file, a file that cannot be opened and a change that finds no such reminder all end
        // as notFound. An empty but present `changed` is different: it means the file is to be
        // removed.
        const std::optional<QByteArray> read = path ? openedItem(*path) : std::nullopt;
        const std::optional<QByteArray> changed = read ? change(*read, QFileInfo(*path).fileName()) : std::nullopt;
        if (!changed)
            throw CalendarStoreError(CalendarStoreError::Kind::notFound, identifier);
        if (m_beforeWrite)
            m_beforeWrite(*path);
        // A file deleted or moved meanwhile reads as none, which also differs from `read`. The
        // next attempt then searches again and either finds the new place or throws notFound.
        if (openedItem(*path) != read) {
            qCInfo(Log::app,
                   "ICalendarFileStore::%s: %s changed while it was saved (try %d); made again to what is there", what,
                   qPrintable(*path), attempt);
            continue;
        }
        // A file holding other items keeps them. A failed write is not tried again later over what
        // another program may write meanwhile: the person is told and may try again.
        const std::optional<QString> failure = changed->isEmpty()
            ? (QFile::remove(*path) ? std::nullopt : std::optional<QString>(QStringLiteral("cannot remove ") + *path))
            : AtomicFile::writePrivateOnce(*path, *changed);
        if (failure) {
            qCWarning(Log::app, "ICalendarFileStore::%s: %s", what, qPrintable(*failure));
            throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, *failure);
        }
        return;
    }
    // Reached only when all three attempts saw the file change; none of them wrote anything.
    qCWarning(Log::app, "ICalendarFileStore::%s: the file of %s kept changing while it was saved; left as it is", what,
              qPrintable(identifier));
    throw CalendarStoreError(CalendarStoreError::Kind::writeFailed, changedMeanwhile);
}

void ICalendarFileStore::updateReminder(const QString &identifier, const ReminderChange &change)
{
    const CalendarModule *module = CalendarModule::get();
    // Taken once, outside the callback, so every attempt writes the same completion time.
    const QDateTime stamp = Clock::shared().now();
    rewriteReminder(
        identifier,
        [&](const QByteArray &bytes, const QString &fileName) -> std::optional<QByteArray> {
            // May run several times, each time on freshly read bytes, so it must not keep results
            // from an earlier attempt. With no module, fileOf finds nothing and the caller gets
            // notFound before this runs.
            return module ? module->withReminderChanged(bytes, fileName, identifier, change, stamp) : std::nullopt;
        },
        "updateReminder");
}

void ICalendarFileStore::removeReminder(const QString &identifier)
{
    const CalendarModule *module = CalendarModule::get();
    rewriteReminder(
        identifier,
        [&](const QByteArray &bytes, const QString &fileName) -> std::optional<QByteArray> {
            // The module returns an empty array when the reminder was the file's only item, which
            // makes rewriteReminder delete the file instead of writing it.
            return module ? module->withoutReminder(bytes, fileName, identifier) : std::nullopt;
        },
        "removeReminder");
}

QStringList ICalendarFileStore::watchedPaths()
{
    QStringList out;
    for (const CalendarEntity entity : {CalendarEntity::event, CalendarEntity::reminder}) {
        const QString root = rootOf(entity);
        // A missing root is left out and not made here, unlike in authorization.
        if (!QFileInfo(root).isDir())
            continue;
        out.append(root);
        const QDir rootDir(root);
        // Source folders are listed in their own right, as one without collections would not show
        // up through collections(). The list is a snapshot: files and folders added later appear
        // only in a new call.
        for (const QString &source : rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out.append(rootDir.filePath(source));
        for (const CalendarCollection &collection : collections(entity)) {
            out.append(collection.identifier);
            const QDir folder(collection.identifier);
            for (const QString &name : itemFiles(collection.identifier))
                out.append(folder.filePath(name));
        }
    }
    return out;
}

} // namespace quillstead
