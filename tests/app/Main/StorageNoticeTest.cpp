/*
 * Checks the wording of the notice built from a list of damaged files, using tables of cases
 * passed to StorageNotice::from. The first test pins the headline, the start and end of the body
 * and what it says was kept; the second looks for sentences about the consequences of the damage.
 * The helpers at the top supply a shared folder, a sample damaged file and the time expected for
 * its copy, written in the machine's own locale and zone.
 */
#include "app/Main/StorageBanner.h"
#include "core/Services/Coding/DateTexts.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QString folder = QStringLiteral("/home/dana/.local/share/Quillstead");

// The count selects the sentence expected later: 0 gives "Nothing of it could be read", 1 gives
// "What could be read is kept". The stamp at the end of the second path has to agree with
// setAsideAt().
DamagedFile reminders(std::optional<int> kept)
{
    return {folder + QStringLiteral("/Notifications/schedule.json"),
            folder + QStringLiteral("/Notifications/schedule.json.damaged-20261228T091500Z"),
            QStringLiteral("your reminders (Reminders in the sidebar)"), kept};
}

// When the stamp in the set-aside name says it was set aside, as the screen writes a time.
QString setAsideAt()
{
    // The stamp 20261228T091500Z is 09:15 UTC, but the notice shows local time, so a machine one
    // hour ahead expects 10:15. Using the system zone and default locale here keeps the test
    // independent of where it runs.
    return DateTexts::mediumDateTime(QDateTime(QDate(2026, 12, 28), QTime(9, 15), QTimeZone::utc()), QLocale(),
                                     QTimeZone::systemTimeZone());
}

} // namespace

// The headline names what was lost as the person knows it, never a file; the files are in the body,
// after what to do.
TEST(StorageNotice, ADamagedFileIsToldByWhatItHeld)
{
    // This suffix carries no time stamp, so the expected text names the copy without saying when
    // it was made.
    const DamagedFile preferences{QStringLiteral("/home/dana/.config/Quillstead/Quillstead.conf"),
                                  QStringLiteral("/home/dana/.config/Quillstead/Quillstead.conf.damaged-1"),
                                  QStringLiteral("your preferences in Settings"), 14};
    // The empty second path means that nothing was set aside, and there is no count because the
    // file was not read. The headline uses the description up to the colon; the rest appears only
    // in the advice on what to check.
    const DamagedFile addressBook{folder + QStringLiteral("/Contacts/everyone.vcf"), QString(),
                                  QStringLiteral("your address book: Ondi reads the vCard files in that folder"),
                                  std::nullopt, UnreadableFile::Reason::tooLarge};
    // The sentence about what was kept has its own column because it does not always open the
    // body: for the file left in place, the body starts with the reason instead.
    const struct
    {
        const char *name;
        QList<DamagedFile> damaged;
        QString title;
        QString bodyStart;
        QString bodyEnd;
        // What was kept, said true to the reason: a file not read at all kept nothing.
        QString kept;
    } rows[] = {
        {"nothing read",
         {reminders(0)},
         "Ondi couldn't read your reminders",
         "Nothing of it could be read. Check your reminders (Reminders in the sidebar).",
         "not written over: a copy of schedule.json from " + setAsideAt() + " in " + folder + "/Notifications.",
         "Nothing of it could be read."},
        {"left in place, where before what to check",
         {addressBook},
         "Ondi couldn't read your address book",
         "Its file is too large to read. Ondi left the file as it is and won't change it: " + folder
             + "/Contacts/everyone.vcf.",
         "Check your address book: Ondi reads the vCard files in that folder.",
         "Nothing of it could be read."},
        {"several",
         {reminders(1), preferences},
         "Ondi couldn't read your reminders and your preferences",
         "What could be read is kept. Check your reminders (Reminders in the sidebar) and your preferences in "
         "Settings.",
         "a copy of Quillstead.conf in /home/dana/.config/Quillstead.",
         "What could be read is kept."},
    };
    for (const auto &row : rows) {
        const std::optional<StorageNotice> notice = StorageNotice::from(std::nullopt, row.damaged);
        // Ends the test on an empty result, which the lines below would otherwise dereference.
        ASSERT_TRUE(notice) << row.name;
        EXPECT_EQ(notice->title, row.title) << row.name;
        // A dot stands in for a file name, since the files in these rows have extensions. It also
        // means that the headline takes no full stop.
        EXPECT_FALSE(notice->title.contains(u'.')) << row.name << ": no file name in the headline";
        EXPECT_TRUE(notice->body.startsWith(row.bodyStart)) << row.name << ": " << notice->body.toStdString();
        EXPECT_TRUE(notice->body.endsWith(row.bodyEnd)) << row.name << ": " << notice->body.toStdString();
        EXPECT_TRUE(notice->body.contains(row.kept)) << row.name << ": " << notice->body.toStdString();
        EXPECT_FALSE(notice->body.contains(QStringLiteral(".damaged-"))) << row.name << ": the set-aside name";
        EXPECT_EQ(notice->actionText, QStringLiteral("OK")) << row.name;
    }
}

// Besides what was kept, what the application did because of the file: that onboarding runs again, that
// a history the keyring's key does not open starts anew.
TEST(StorageNotice, WhatWasDoneBecauseOfTheFileIsSaid)
{
    DamagedFile settings{QStringLiteral("/home/dana/.config/Quillstead/Quillstead.conf"),
                         QStringLiteral("/home/dana/.config/Quillstead/Quillstead.conf.damaged-1"),
                         QStringLiteral("your preferences in Settings"), 0};
    // Set after construction, which is why this entry is not const like the history below.
    settings.consequence = QStringLiteral("Ondi takes you through setup again.");
    // Here the reason is the key and not damaged content, so the body is expected to speak of the
    // keyring and a new history.
    const DamagedFile history{folder + QStringLiteral("/chat/u-1"), folder + QStringLiteral("/chat/u-1.damaged-1"),
                              QStringLiteral("your chat history on this computer"), 0,
                              UnreadableFile::Reason::notOpenedWithKey};
    // The parts are looked for separately, so their order among themselves is not tested. A part
    // that spans sentences does fix the order: the consequence comes after what was kept and
    // before "Check".
    const struct
    {
        const char *name;
        QList<DamagedFile> damaged;
        QStringList says;
    } rows[] = {
        {"settings", {settings}, {"Nothing of it could be read. Ondi takes you through setup again. Check"}},
        {"a history the key does not open",
         {history},
         {"doesn't open with the key your keyring holds", "starts a new history",
          "kept, not written over: a copy of u-1 in " + folder + "/chat."}},
        {"with another file", {reminders(1), settings}, {"kept. Ondi takes you through setup again. Check"}},
    };
    for (const auto &row : rows) {
        const std::optional<StorageNotice> notice = StorageNotice::from(std::nullopt, row.damaged);
        ASSERT_TRUE(notice) << row.name;
        for (const QString &part : row.says)
            EXPECT_TRUE(notice->body.contains(part)) << row.name << ": " << notice->body.toStdString();
        // Holds for every row, but matters for the history: a new one is started, so the reader is
        // not sent to check the old one.
        EXPECT_FALSE(notice->body.contains(QStringLiteral("Check your chat history"))) << row.name;
    }
}
