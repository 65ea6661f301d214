/*
 * Checks the permissions sheet at two levels: the rules that turn a set of facts into three rows
 * of text and badges, and the live sheet over a model whose grants the test controls. The fixture
 * starts with nothing granted and shares its automation and contacts doubles with the code under
 * test, so grantEverything can change the answers while a sheet is open. Some answers arrive
 * through the event loop, so tests wait for the model before judging the sheet. A manual clock
 * decides when the delayed close is due.
 */
#include "app/Onboarding/IMessagePermissionsSheet.h"

#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/MacPlaceNames.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedMessagesGrants.h"
#include "tests/support/TempFixtures.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using State = IMessagePermissions::State;
using IMessageSheetRules::Badge;
namespace Copy = IMessageSheetCopy;

using test::GrantingAutomation;
using test::NoSettings;

TEST(IMessageSheetRules, EachRowSaysWhatThisComputerOffers)
{
    const IMessageSheetFacts missing{State::notGranted,
                                     State::notGranted,
                                     State::notGranted,
                                     true,
                                     QStringLiteral("/home/r/chat.db"),
                                     QStringLiteral("/home/r/Contacts")};
    const QList<IMessageSheetRules::Row> open = IMessageSheetRules::rows(missing);
    // Fatal, because the checks below index the list directly.
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open[0].badge, Badge::pending);
    // The hint must carry the configured path itself, so that a person can see which file is
    // expected.
    EXPECT_EQ(open[0].hint, Copy::databaseMissing.arg(QStringLiteral("/home/r/chat.db")));
    EXPECT_EQ(open[1].badge, Badge::unavailable);
    EXPECT_EQ(open[1].hint, Copy::sendingUnavailable);
    EXPECT_EQ(open[2].badge, Badge::pending);
    EXPECT_EQ(open[2].hint, Copy::contactsMissing.arg(QStringLiteral("/home/r/Contacts")));
    for (const auto &row : open) {
        EXPECT_FALSE(row.primaryTitle) << row.title.toStdString(); // nothing to press here
        for (const QString &text : {row.title, row.why, row.hint})
            EXPECT_FALSE(text.contains(QLatin1String("macOS")) || text.contains(QLatin1String("System Settings"))
                         || text.contains(QLatin1String("Mac's")))
                << text.toStdString();
    }
    EXPECT_EQ((QList<int>{open[0].number, open[1].number, open[2].number}), (QList<int>{1, 2, 3}));

    // Only the database state differs from the facts above: not knowing yet reads as pending, the
    // same as not granted.
    IMessageSheetFacts unknown = missing;
    unknown.database = State::unknown;
    EXPECT_EQ(IMessageSheetRules::rows(unknown)[0].badge, Badge::pending);

    // No file named: nothing is pending until the configuration names one.
    IMessageSheetFacts unnamed = missing;
    // The state is still notGranted, so the missing path alone turns the badge from pending into
    // notSetUp.
    unnamed.databasePath.reset();
    EXPECT_EQ(IMessageSheetRules::rows(unnamed)[0].badge, Badge::notSetUp);
    EXPECT_EQ(IMessageSheetRules::rows(unnamed)[0].hint, Copy::databaseUnnamed);

    // Only the three states are given and the rest keep their defaults, so a granted row needs no
    // path to read as granted.
    const IMessageSheetFacts granted{State::granted, State::granted, State::granted};
    for (const auto &row : IMessageSheetRules::rows(granted)) {
        EXPECT_EQ(row.badge, Badge::granted);
        EXPECT_EQ(row.primaryTitle, Copy::granted);
    }
    EXPECT_TRUE(granted.fullyConnected());
    EXPECT_FALSE(missing.fullyConnected());
}

// Holds what a model and a sheet depend on, in an order that lets each member outlive those that
// use it. TearDown runs before the members are destroyed, so detached tasks are settled while the
// objects they may use still exist.
class IMessagePermissionsSheetTest : public ::testing::Test
{
protected:
    std::unique_ptr<IMessagePermissions> makeModel()
    {
        // The automation object is shared with the fixture, so changing its grants later is seen
        // by a model that already exists. The database is given as a path to a file that is not
        // there until grantEverything creates it.
        return std::make_unique<IMessagePermissions>(
            IMessagePermissions::Parts{automation, std::make_unique<NoSettings>(), database}, defaults.store());
    }
    void grantEverything()
    {
        // Opening for writing creates the file, and it stays empty: its existence is enough for
        // the database grant. ASSERT_TRUE returns from the enclosing function, so this helper has
        // to return void.
        QFile file(database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        automation->grants = true;
        contacts.status = 3;
    }
    void TearDown() override { EXPECT_TRUE(test::settleDetachedTasks()); }

    test::ScopedTempDefaults defaults;
    test::TempDir dir;
    QString database = dir.filePath(QStringLiteral("chat.db"));
    std::shared_ptr<GrantingAutomation> automation = std::make_shared<GrantingAutomation>();
    test::ScriptedContactsStanding contacts;
    // Declared after contacts, so the override is lifted before the object it points to is
    // destroyed.
    SharedInstance<ContactsAccess>::ScopedOverride contactsInstalled{&contacts};
    test::ManualClock clock;
};

// Where the database is read from decides what the first row asks for: a copy at the configured file,
// or, with none configured, where to read how to name one (the key itself is no text for a person);
// never a folder this computer does not have.
TEST_F(IMessagePermissionsSheetTest, TheDatabaseRowAsksForAPlaceThisComputerHas)
{
    const struct
    {
        const char *name;
        QHash<QString, QString> config;
        // Text the hint must contain: the file to provide, or the document that explains how to
        // name one.
        QString named;
    } rows[] = {
        {"none configured", {}, QStringLiteral("README")},
        {"a copy configured",
         {{AppConfig::MessagesDatabasePath, QStringLiteral("/srv/copies/chat.db")}},
         QStringLiteral("/srv/copies/chat.db")},
    };
    for (const auto &row : rows) {
        // Installed before the model is made and removed at the end of each pass, so one row's
        // configuration cannot reach the next. The model is given the fixture's own file, yet the
        // hint has to name the configured one.
        test::ScopedAppConfig config(row.config);
        auto model = makeModel();
        // With an empty list, value(0) returns a default row, so a missing row shows up as a
        // failed text check instead of an access out of range.
        const QString hint = IMessageSheetRules::rows(IMessageSheetFacts::of(*model)).value(0).hint;
        EXPECT_TRUE(hint.contains(row.named)) << row.name << ": " << hint.toStdString();
        EXPECT_EQ(test::macPlaceIn(hint), std::nullopt) << row.name << ": " << hint.toStdString();
        EXPECT_FALSE(hint.contains(AppConfig::MessagesDatabasePath)) << row.name;
    }
}

TEST_F(IMessagePermissionsSheetTest, TheLastGrantCallsOnConnectedOnceAndClosesLater)
{
    auto model = makeModel();
    int connected = 0;
    // Declared after the model and the counter it refers to, so the sheet is destroyed before
    // them.
    IMessagePermissionsSheet sheet(*model, clock, [&] { ++connected; });
    QSignalSpy dismissed(&sheet, &IMessagePermissionsSheet::dismissRequested);
    sheet.show();
    EXPECT_TRUE(model->isPolling());
    // isVisibleTo asks whether the button would show along with the sheet, so the answer depends
    // on the button's own state and not on the window system.
    EXPECT_TRUE(sheet.findChild<QPushButton *>(QStringLiteral("laterButton"))->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.findChild<QPushButton *>(QStringLiteral("doneButton"))->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("successBanner")), nullptr);

    grantEverything();
    model->refresh(); // the automation answer comes back from the pool
    ASSERT_TRUE(test::processEventsUntil([&] { return model->isFullyConnected(); }));
    // A second refresh with everything already granted must not report the connection again; the
    // count below stays at 1.
    model->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(connected, 1);
    EXPECT_NE(sheet.findChild<QWidget *>(QStringLiteral("successBanner")), nullptr);
    EXPECT_TRUE(sheet.findChild<QPushButton *>(QStringLiteral("doneButton"))->isVisibleTo(&sheet));
    EXPECT_FALSE(sheet.findChild<QPushButton *>(QStringLiteral("laterButton"))->isVisibleTo(&sheet));

    // The close is due 900 ms after connecting: at 899 ms nothing may be requested, and the one
    // further millisecond triggers it.
    clock.advance(899ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissed.count(), 0);
    clock.advance(1ms);
    EXPECT_TRUE(test::processEventsUntil([&] { return dismissed.count() == 1; }));

    sheet.hide();
    EXPECT_FALSE(model->isPolling());
}

TEST_F(IMessagePermissionsSheetTest, OpenWhenAlreadyGrantedNeitherCallsNorCloses)
{
    grantEverything();
    auto model = makeModel();
    // The model is fully connected before the sheet exists, so the sheet never sees the change
    // from incomplete to complete that calls back and starts the delayed close.
    ASSERT_TRUE(test::processEventsUntil([&] { return model->isFullyConnected(); }));
    int connected = 0;
    IMessagePermissionsSheet sheet(*model, clock, [&] { ++connected; });
    QSignalSpy dismissed(&sheet, &IMessagePermissionsSheet::dismissRequested);
    sheet.show();
    model->refresh();
    QCoreApplication::processEvents();
    // Well beyond the 900 ms delay of the previous test, so a close scheduled by mistake would
    // have fired by now.
    clock.advance(2s);
    QCoreApplication::processEvents();
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_NE(sheet.findChild<QWidget *>(QStringLiteral("successBanner")), nullptr);
    // A grant reads as a state, not as a button that cannot be pressed.
    const QList<QWidget *> grants = sheet.findChildren<QWidget *>(QStringLiteral("primary"));
    EXPECT_EQ(grants.size(), 3);
    for (const QWidget *grant : grants) {
        // The lookup is by object name and accepts any widget, so a button under this name would
        // be found too; the cast returns null only if it is not one.
        EXPECT_FALSE(qobject_cast<const QAbstractButton *>(grant));
        const auto *words = qobject_cast<const QLabel *>(grant);
        ASSERT_TRUE(words);
        EXPECT_EQ(words->text(), QStringLiteral("Granted ✓"));
    }
    // A step without a note shows no empty line for it, which would push its state down.
    for (const QLabel *note : sheet.findChildren<QLabel *>(QStringLiteral("hint")))
        EXPECT_FALSE(note->text().isEmpty()) << note->parentWidget()->objectName().toStdString();

    // Every button only dismisses.
    sheet.findChild<QPushButton *>(QStringLiteral("close"))->click();
    sheet.findChild<QPushButton *>(QStringLiteral("doneButton"))->click();
    // The count was 0 before the two clicks, so each button asks for dismissal exactly once.
    EXPECT_EQ(dismissed.count(), 2);
    EXPECT_EQ(connected, 0);
}

} // namespace
} // namespace quillstead
