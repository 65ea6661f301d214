/*
 * Checks what ICalendarFileStore puts on disk: the folders and their permissions, one file per
 * item, and text that reads back as it was given. Each test has a store over its own temporary
 * folder, and the written files are parsed with libical directly instead of through the store's
 * reader, so that an error shared by writing and reading would still show. The failure tests put a
 * plain file where a folder belongs, or limit the file size, and then check which error comes and
 * what is left behind.
 */
#include "platform/Calendar/ICalendarFileStore.h"

#include "core/Services/Coding/StorageHealth.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFixtures.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <sys/stat.h>

#include <memory>

namespace quillstead {
namespace {

// Freeing a calendar also frees the components inside it, so the item pointers that onlyItem
// returns are borrowed and last only as long as the Parsed they came from.
struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Parsed = std::unique_ptr<icalcomponent, ComponentFree>;

// Returns only the nine permission bits, so a folder's 040700 reads as 0700. A path that cannot be
// examined gives 0, which fails the comparisons below.
unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one item of a written calendar; fails the test unless the file holds exactly one.
icalcomponent *onlyItem(icalcomponent *calendar, icalcomponent_kind kind)
{
    EXPECT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_components(calendar, ICAL_ANY_COMPONENT), 1);
    // Null when the one item is of another kind, because the checks above do not stop the test;
    // callers assert on the result before they use it.
    return icalcomponent_get_first_component(calendar, kind);
}

QString textOf(icalcomponent *item, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(item, kind);
    // A marker text lets a missing property be compared like a value and keeps it apart from one
    // that is present but empty.
    if (!property)
        return QStringLiteral("<absent>");
    // libical keeps ownership of the returned text and reuses its buffer, so it is copied at once.
    return QString::fromUtf8(icalproperty_get_value_as_string(property));
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // counted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

class ICalendarFileStoreTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    QString data = dir.filePath(QStringLiteral("data"));
    // The members are initialized in the order they are declared: the folder, the path inside it,
    // then the store on that path.
    ICalendarFileStore store{data};
};

TEST_F(ICalendarFileStoreTest, AccessIsFullWhileTheRootIsAUsableFolder)
{
    EXPECT_EQ(store.authorization(CalendarEntity::event), CalendarAuthorization::fullAccess);
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(store.rootOf(CalendarEntity::event)), 0700u);
    // Asking about events makes only the events root. The test depends on this, since the
    // reminders root must still be free for the plain file below.
    EXPECT_FALSE(QFileInfo::exists(store.rootOf(CalendarEntity::reminder)));

    // A file where the reminders root belongs cannot be a folder.
    QFile blocker(store.rootOf(CalendarEntity::reminder));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(store.authorization(CalendarEntity::reminder), CalendarAuthorization::denied);

    // Nor can anything below a file.
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Building a store on an unusable path must not fail by itself; the refusal shows when the
    // authorization is asked for.
    ICalendarFileStore underAFile(dir.filePath(QStringLiteral("plain/data")));
    EXPECT_EQ(underAFile.authorization(CalendarEntity::event), CalendarAuthorization::denied);
}

TEST_F(ICalendarFileStoreTest, AnEventIsOnePrivateFileInTheDefaultCalendar)
{
    // Seven hours behind UTC, so 14:00 here must be stored as 21:00Z on the same day, and the end
    // an hour later as 22:00Z.
    const QDateTime start(QDate(2026, 5, 20), QTime(14, 0), QTimeZone(-7 * 3600));
    // The comma, semicolon, backslash and line break all need escaping in iCalendar text, so
    // getting them back unchanged tests the escaping.
    const QString uid
        = store.createEvent({QStringLiteral("Dentist, then lunch; bring \\ card"), start, start.addSecs(3600),
                             QStringLiteral("Line one\nLine two"), QStringLiteral("Main St")});
    const QString collection = store.defaultCollectionOf(CalendarEntity::event);
    EXPECT_EQ(collection, QDir(data).filePath(QStringLiteral("Calendars/On this computer/Calendar")));
    ASSERT_EQ(filesIn(collection), QStringList{uid + QStringLiteral(".ics")});
    const QString path = QDir(collection).filePath(uid + QStringLiteral(".ics"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(collection), 0700u);
    EXPECT_EQ(modeOf(QFileInfo(collection).absolutePath()), 0700u);

    Parsed calendar(icalparser_parse_string(readAll(path).constData()));
    ASSERT_TRUE(calendar);
    icalcomponent *event = onlyItem(calendar.get(), ICAL_VEVENT_COMPONENT);
    ASSERT_TRUE(event);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_uid(event)), uid);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(event)),
              QStringLiteral("Dentist, then lunch; bring \\ card"));
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(event)), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_location(event)), QStringLiteral("Main St"));
    EXPECT_EQ(textOf(event, ICAL_DTSTART_PROPERTY), QStringLiteral("20260520T210000Z"));
    EXPECT_EQ(textOf(event, ICAL_DTEND_PROPERTY), QStringLiteral("20260520T220000Z"));

    // A second event lands beside the first.
    const QString other = store.createEvent({QStringLiteral("Gym"), start, start, std::nullopt, QString()});
    EXPECT_NE(other, uid);
    EXPECT_EQ(filesIn(collection).size(), 2);
    Parsed second(
        icalparser_parse_string(readAll(QDir(collection).filePath(other + QStringLiteral(".ics"))).constData()));
    icalcomponent *gym = onlyItem(second.get(), ICAL_VEVENT_COMPONENT);
    ASSERT_TRUE(gym);
    // A text that was not given leaves its property out altogether instead of writing an empty
    // one.
    EXPECT_EQ(textOf(gym, ICAL_DESCRIPTION_PROPERTY), QStringLiteral("<absent>"));
    EXPECT_EQ(textOf(gym, ICAL_LOCATION_PROPERTY), QStringLiteral("<absent>"));
}

TEST_F(ICalendarFileStoreTest, ControlCharactersNeverStartAnotherProperty)
{
    struct Row
    {
        const char *name;
        QString title;
        QString stored;
    };
    // Lines are folded by octets, not characters: é takes two, the emoji four, and the backslash
    // is doubled when escaped. As a summary this makes 8 + 11 + 14 + 6 + 70 = 109 octets, so it
    // cannot fit on one line.
    const QString onFoldPoint = QStringLiteral("Caf\u00e9 \U0001F600 ") + QString(7, QChar(0xe9))
        + QStringLiteral("\\ car") + QString(35, QChar(0xe9));
    // A CR LF pair must become one line break, not two. When the escape character is dropped, the
    // printable rest of its sequence, "[0m", stays in the text.
    const std::vector<Row> rows{
        {"carriage return and line feed", QStringLiteral("Call\r\nATTENDEE:mailto:x@example.com"),
         QStringLiteral("Call\nATTENDEE:mailto:x@example.com")},
        {"lone carriage return", QStringLiteral("Call\rEND:VEVENT"), QStringLiteral("Call\nEND:VEVENT")},
        {"other controls dropped, tab kept", QStringLiteral("a\x01\x1b[0m\tb\x7f"), QStringLiteral("a[0m\tb")},
        {"non-ASCII kept", QStringLiteral("Caf\u00e9 \U0001F600"), QStringLiteral("Caf\u00e9 \U0001F600")},
        // libical alone ends this line with "\r\r\n \n".
        {"a line that ends on a fold point", onFoldPoint, onFoldPoint},
    };
    const QDateTime at(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The same text goes into title, notes and location. Their property names differ in
        // length, so the fold falls at a different place in each.
        const QByteArray text
            = ICalendarFileStore::eventDocument(QStringLiteral("U"), {row.title, at, at, row.title, row.title}, at);
        // A bare line feed in the document would leave a piece without a carriage return at its
        // end. The one empty piece comes after the final line break.
        for (const QByteArray &line : text.split('\n')) {
            EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.constData();
            EXPECT_LE(line.size(), 76) << line.constData(); // 75 octets and the carriage return
        }
        Parsed calendar(icalparser_parse_string(text.constData()));
        icalcomponent *event = onlyItem(calendar.get(), ICAL_VEVENT_COMPONENT);
        ASSERT_TRUE(event);
        // If the break in the first title were written raw, the rest of it would be parsed as an
        // attendee.
        EXPECT_EQ(icalcomponent_count_properties(event, ICAL_ATTENDEE_PROPERTY), 0);
        EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(event)), row.stored);
        EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(event)), row.stored);
        EXPECT_EQ(QString::fromUtf8(icalcomponent_get_location(event)), row.stored);
    }
}

TEST_F(ICalendarFileStoreTest, ARemindersDueTimeFloats)
{
    const QString uid = store.createReminder(
        {QStringLiteral("Water plants"), QStringLiteral("the ferns"), DueComponents{2026, 3, 8, 7, 5}});
    const QString noDue = store.createReminder({QStringLiteral("Someday"), std::nullopt, std::nullopt});
    const QString collection = store.defaultCollectionOf(CalendarEntity::reminder);
    EXPECT_EQ(collection, QDir(data).filePath(QStringLiteral("Reminders/On this computer/Reminders")));
    EXPECT_EQ(filesIn(collection).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(store.rootOf(CalendarEntity::event)));

    Parsed withDue(
        icalparser_parse_string(readAll(QDir(collection).filePath(uid + QStringLiteral(".ics"))).constData()));
    icalcomponent *todo = onlyItem(withDue.get(), ICAL_VTODO_COMPONENT);
    ASSERT_TRUE(todo);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(todo)), QStringLiteral("Water plants"));
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(todo)), QStringLiteral("the ferns"));
    // There is no Z at the end, so 07:05 stays 07:05 on whatever clock reads it. Month, day, hour
    // and minute are padded to two digits.
    EXPECT_EQ(textOf(todo, ICAL_DUE_PROPERTY), QStringLiteral("20260308T070500"));

    Parsed without(
        icalparser_parse_string(readAll(QDir(collection).filePath(noDue + QStringLiteral(".ics"))).constData()));
    icalcomponent *someday = onlyItem(without.get(), ICAL_VTODO_COMPONENT);
    ASSERT_TRUE(someday);
    EXPECT_EQ(textOf(someday, ICAL_DUE_PROPERTY), QStringLiteral("<absent>"));
}

TEST_F(ICalendarFileStoreTest, ACollectionThatCannotBeAFolderIsNoWritableCalendar)
{
    const QString collection = store.defaultCollectionOf(CalendarEntity::event);
    // Only the parent is made, so that the collection's own name is free for a plain file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(collection).absolutePath()));
    QFile blocker(collection);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QDateTime at(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    // The error is caught by hand because its kind matters: a folder that cannot exist has to be
    // told apart from a write that failed.
    try {
        store.createEvent({QStringLiteral("x"), at, at, std::nullopt, std::nullopt});
        FAIL() << "no error";
    } catch (const CalendarStoreError &error) {
        EXPECT_EQ(error.kind(), CalendarStoreError::Kind::noWritableCollection);
    }
    // Reminders have a collection of their own.
    EXPECT_NO_THROW(store.createReminder({QStringLiteral("x"), std::nullopt, std::nullopt}));
}

// An event whose file could not be written is refused, and the person told: it is not written later
// behind their back (a second approval would make it twice).
TEST_F(ICalendarFileStoreTest, AnEventThatCouldNotBeWrittenIsNotWrittenLater)
{
    // Declared before the override that points to it, so that it is destroyed after it.
    StorageHealth health;
    SharedInstance<StorageHealth>::ScopedOverride installed(&health);
    ASSERT_EQ(store.authorization(CalendarEntity::event), CalendarAuthorization::fullAccess);
    const QString collection = store.defaultCollectionOf(CalendarEntity::event);
    // The folder is made in advance, so the only step left to fail under the limit is writing the
    // event's file.
    ASSERT_TRUE(QDir().mkpath(collection));
    const QDateTime at(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    {
        // The first line of a calendar alone takes 17 bytes, so not even that fits. The inner
        // block ends the limit before the retry, when a write that had been kept for later could
        // succeed and would show up in the folder.
        test::ScopedFileSizeLimit full(16); // as a disk that fills
        EXPECT_THROW(store.createEvent({QStringLiteral("Dentist"), at, at, std::nullopt, std::nullopt}),
                     CalendarStoreError);
    }
    health.retryPending();
    // Neither a late event nor a partly written or temporary file may remain.
    EXPECT_EQ(filesIn(collection), QStringList());
}

} // namespace
} // namespace quillstead
