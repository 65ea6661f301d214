#include "platform/Calendar/ICalendarFileStore.h"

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

icaltimetype icalTime(const QDateTime &instant, bool utc)
{
    const QDateTime at = utc ? instant.toUTC() : instant;
    icaltimetype time = icaltime_null_time();
    time.year = at.date().year();
    time.month = at.date().month();
    time.day = at.date().day();
    time.hour = at.time().hour();
    time.minute = at.time().minute();
    time.second = at.time().second();
    return utc ? icaltime_set_timezone(&time, icaltimezone_get_utc_timezone()) : time;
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

// libical folds long lines itself, but a line whose end falls on a fold point comes out as
// "\r\r\n \n", a bare line feed other readers stumble on. So its folds are undone and made again:
// at most 75 octets a line, never inside a UTF-8 sequence. Values hold no line breaks of their own
// (the writer escapes them), so every CRLF-blank is a fold.
QByteArray refolded(QByteArray text)
{
    text.replace("\r\n ", "");
    QByteArray out;
    out.reserve(text.size() + text.size() / 64 * 3);
    for (QByteArray line : text.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        qsizetype at = 0;
        qsizetype room = 75;
        while (line.size() - at > room) {
            qsizetype cut = at + room;
            while (cut > at && (uchar(line[cut]) & 0xc0) == 0x80)
                --cut;
            out += line.mid(at, cut - at) + "\r\n ";
            at = cut;
            room = 74; // after the leading blank
        }
        if (at < line.size())
            out += line.mid(at) + "\r\n";
    }
    return out;
}

QByteArray document(Component item)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Quillstead//Quillstead//EN"));
    icalcomponent_add_component(calendar.get(), item.release()); // the calendar owns it now
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray bytes(text);
    std::free(text);
    return refolded(bytes);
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

QString ICalendarFileStore::save(CalendarEntity entity, const QString &uid, const QByteArray &document)
{
    const QString path = QDir(writableDefaultCollection(entity)).filePath(uid + QStringLiteral(".ics"));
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
        icaltimetype time = icaltime_null_time();
        time.year = due->year;
        time.month = due->month;
        time.day = due->day;
        time.hour = due->hour;
        time.minute = due->minute;
        icalcomponent_add_property(component.get(), icalproperty_new_due(time));
    }
    return document(std::move(component));
}

QString ICalendarFileStore::createEvent(const NewCalendarEvent &event)
{
    const QString uid = newUid();
    return save(CalendarEntity::event, uid, eventDocument(uid, event, Clock::shared().now()));
}

QString ICalendarFileStore::createReminder(const NewReminder &reminder)
{
    const QString uid = newUid();
    return save(CalendarEntity::reminder, uid, reminderDocument(uid, reminder, Clock::shared().now()));
}

} // namespace quillstead
