/*
 * Drives the settings sheet through clicks, keys and panel callbacks, and checks that the checked
 * row, the title, the panel and the memory source stay in step. Most tests hand the sheet a table
 * of panel factories that record what they receive, so a change of tab can be seen from the
 * outside without real panels. One test uses the real table for the panels that work without a
 * service. The last one goes through the presenter, which builds a sheet from the coordinator's
 * request when the coordinator's flag goes up.
 */
#include "app/Settings/SettingsSheet.h"
#include "tests/app/Coordinator/CoordinatorFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/TempFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// A panel that shows what it was given, and counts how many were made.
struct PanelLog
{
    int made = 0;
    QList<MemoryViewSource> sources;
    // Holds the callback from the latest panel made; each new recorded panel overwrites it.
    std::function<void()> viewReminders;
};

// Fills in the general and memory tabs alone; the tests rely on the other tabs having no factory.
// The factories keep a reference to the log, so the log has to outlive the sheet, which is why
// each test declares it first.
SettingsPanelTable recordingPanels(PanelLog &log)
{
    SettingsPanelTable table;
    for (SettingsTab tab : {SettingsTab::general, SettingsTab::memory}) {
        table[tab] = [&log, tab](const SettingsPanelContext &context, QWidget *parent) -> QWidget * {
            ++log.made;
            // The source is logged for memory panels alone, so the list reads as the history of
            // memory panels: digest, then settings, means two were made in that order.
            if (tab == SettingsTab::memory)
                log.sources << context.memorySource;
            log.viewReminders = context.viewReminders;
            auto *panel = new QWidget(parent);
            // The raw value in the object name tells a test which factory ran, as in
            // "panel.memory".
            panel->setObjectName(QStringLiteral("panel.") + SettingsTabs::rawValue(tab));
            return panel;
        };
    }
    return table;
}

QString titleOf(const SettingsSheet &sheet)
{
    return sheet.findChild<QLabel *>(QStringLiteral("settingsTitle"))->text();
}

// Returns a list and not a single tab, so that comparing it with a list of one also proves that no
// second row is checked.
QList<SettingsTab> checkedRows(const SettingsSheet &sheet)
{
    QList<SettingsTab> checked;
    for (SettingsTab tab : SettingsTabs::all()) {
        if (sheet.navRow(tab)->isChecked())
            checked << tab;
    }
    return checked;
}

TEST(SettingsSheet, OpensAtTheRequestedTabWithItsSource)
{
    PanelLog log;
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest}, recordingPanels(log));
    sheet.show();
    EXPECT_EQ(titleOf(sheet), QStringLiteral("What Ondi knows"));
    EXPECT_EQ(checkedRows(sheet), QList<SettingsTab>{SettingsTab::memory});
    EXPECT_EQ(log.sources, QList<MemoryViewSource>{MemoryViewSource::digest});
    EXPECT_EQ(sheet.panel()->objectName(), QStringLiteral("panel.memory"));

    // The selected row again changes nothing: the digest variant stays, and no new panel is made.
    sheet.navRow(SettingsTab::memory)->click();
    EXPECT_EQ(sheet.memorySource(), MemoryViewSource::digest);
    EXPECT_EQ(checkedRows(sheet), QList<SettingsTab>{SettingsTab::memory});
    EXPECT_EQ(log.made, 1);

    // Away and back: the memory panel is made anew, from the settings.
    sheet.navRow(SettingsTab::general)->click();
    EXPECT_EQ(titleOf(sheet), QStringLiteral("General"));
    sheet.navRow(SettingsTab::memory)->click();
    EXPECT_EQ(log.sources, (QList<MemoryViewSource>{MemoryViewSource::digest, MemoryViewSource::settings}));
    // Memory, general and memory again make three; the repeated click on the selected row added
    // none.
    EXPECT_EQ(log.made, 3);
}

TEST(SettingsSheet, OnlyTheSelectedPanelExistsAndAMissingOneIsAnEmptyPage)
{
    PanelLog log;
    SettingsSheet sheet(SettingsSheetRequest{}, recordingPanels(log));
    sheet.show();
    // A QPointer turns null when its object is destroyed, so it can be tested after the sheet has
    // dropped the panel.
    const QPointer<QWidget> general = sheet.panel();
    ASSERT_TRUE(general);
    // The recording table has no factory for this tab, which leads to the empty page.
    sheet.navRow(SettingsTab::vault)->click();
    // No events run between the click and this check, so a click has to delete the old panel at
    // once and not through a deferred delete.
    EXPECT_FALSE(general) << "the previous panel is deleted with its state";
    EXPECT_EQ(titleOf(sheet), QStringLiteral("Vault"));
    EXPECT_EQ(sheet.panel()->objectName(), QStringLiteral("settingsEmptyPanel"));
    EXPECT_EQ(sheet.findChildren<QWidget *>(QStringLiteral("settingsEmptyPanel")).size(), 1);
}

// The tabs whose panels read no live service are never blank, even where nothing was registered.
TEST(SettingsSheet, ThePanelsThatNeedNoServiceShowContentWithoutOne)
{
    struct Row
    {
        SettingsTab tab;
        const char *shownText;
    };
    const std::vector<Row> rows{
        {SettingsTab::reminders, "No reminders scheduled."},
        {SettingsTab::about, "Product"},
    };
    for (const Row &row : rows) {
        // This uses the application's own table, unlike the recording one in the other tests.
        SettingsSheet sheet(SettingsSheetRequest{row.tab, MemoryViewSource::settings}, settingsPanels());
        sheet.show();
        const QString tab = SettingsTabs::rawValue(row.tab);
        ASSERT_NE(sheet.panel()->objectName(), QStringLiteral("settingsEmptyPanel")) << qPrintable(tab);
        // Looks the labels up afresh on each call, since a panel may fill in its text after it is
        // shown. Hidden labels do not count, so a text that exists but cannot be seen still fails.
        const auto shows = [&] {
            for (const QLabel *label : sheet.panel()->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text().contains(QString::fromUtf8(row.shownText)))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(processEventsUntil(shows, 2000)) << qPrintable(tab);
        // The panel has to reach the bottom edge of the sheet; bottom() is the last row inside the
        // panel, hence the 1.
        EXPECT_EQ(sheet.panel()->geometry().bottom() + 1, SettingsSheet::sheetHeight) << qPrintable(tab);
    }
}

TEST(SettingsSheet, TheGeneralPanelsWayToTheRemindersKeepsTheSource)
{
    PanelLog log;
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::general, MemoryViewSource::digest}, recordingPanels(log));
    sheet.show();
    ASSERT_TRUE(log.viewReminders);
    // Plays the part of a button in the general panel. The reminders tab has no recording factory,
    // so the change of tab does not overwrite this callback while it is running.
    log.viewReminders();
    EXPECT_EQ(sheet.tab(), SettingsTab::reminders);
    EXPECT_EQ(titleOf(sheet), QStringLiteral("Scheduled reminders"));
    EXPECT_EQ(checkedRows(sheet), QList<SettingsTab>{SettingsTab::reminders});
    // This way keeps the digest source, while leaving and coming back through the rows resets it
    // to settings.
    EXPECT_EQ(sheet.memorySource(), MemoryViewSource::digest);
}

TEST(SettingsSheet, FixedSizeEveryRowOnScreenAndNamed)
{
    // With an empty table no real panel takes part, so the sizes and names checked here belong to
    // the sheet itself.
    SettingsSheet sheet(SettingsSheetRequest{}, {});
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(SettingsSheet::sheetWidth, SettingsSheet::sheetHeight));
    const QWidget *nav = sheet.findChild<QWidget *>(QStringLiteral("settingsNav"));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->width(), SettingsSheet::navWidth);
    EXPECT_EQ(nav->height(), SettingsSheet::sheetHeight);
    const SettingsNavRow *last = sheet.navRow(SettingsTab::about);
    // Maps the lower edge of the last row into the sheet's coordinates; it must end at least 20
    // pixels above the sheet's bottom.
    EXPECT_LE(last->mapTo(&sheet, QPoint(0, last->height())).y(), SettingsSheet::sheetHeight - 20)
        << "all twelve rows fit without scrolling";
    for (SettingsTab tab : SettingsTabs::all())
        EXPECT_EQ(sheet.navRow(tab)->width(), SettingsSheet::navWidth - 24);
    const QWidget *detail = sheet.findChild<QWidget *>(QStringLiteral("settingsDetail"));
    // Navigation and detail together leave one pixel of the sheet's width between them.
    EXPECT_EQ(detail->width(), SettingsSheet::sheetWidth - SettingsSheet::navWidth - 1);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&sheet));
}

TEST(SettingsSheet, KeysStepThroughTheTabsAsClicksDo)
{
    PanelLog log;
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest}, recordingPanels(log));
    sheet.show();
    // Qt gives keyboard focus within the active window, and the steps below read the focus widget.
    QApplication::setActiveWindow(&sheet);

    // Only the selected row is on the Tab chain.
    QList<SettingsTab> tabbable;
    for (SettingsTab tab : SettingsTabs::all()) {
        // The policy is a set of flags: a row that takes focus by click alone lacks the Tab bit
        // and is left out.
        if (sheet.navRow(tab)->focusPolicy() & Qt::TabFocus)
            tabbable << tab;
    }
    EXPECT_EQ(tabbable, QList<SettingsTab>{SettingsTab::memory});

    // Each step starts where the one before ended, so the order matters: memory, omi, memory, omi,
    // general, about, general, about, reminders. Adding or moving a step changes what the later
    // ones should expect.
    const struct
    {
        const char *name;
        int key;
        SettingsTab expected;
    } steps[] = {
        {"down from memory", Qt::Key_Down, SettingsTab::omi},
        {"up goes back", Qt::Key_Up, SettingsTab::memory},
        {"right as down", Qt::Key_Right, SettingsTab::omi},
        {"home", Qt::Key_Home, SettingsTab::general},
        {"up from the first wraps", Qt::Key_Up, SettingsTab::about},
        {"down from the last wraps", Qt::Key_Down, SettingsTab::general},
        {"end", Qt::Key_End, SettingsTab::about},
        {"left as up", Qt::Key_Left, SettingsTab::reminders},
    };
    for (const auto &step : steps) {
        // Read anew in each round, because a step moves the focus to the newly selected row. The
        // next key then goes to that row, as it would for a person at the keyboard.
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<SettingsNavRow *>(focused)) << step.name;
        QTest::keyClick(focused, Qt::Key(step.key));
        EXPECT_EQ(sheet.tab(), step.expected) << step.name;
        EXPECT_EQ(checkedRows(sheet), QList<SettingsTab>{step.expected}) << step.name;
        EXPECT_EQ(QApplication::focusWidget(), sheet.navRow(step.expected)) << step.name;
        EXPECT_EQ(titleOf(sheet), SettingsTabs::title(step.expected)) << step.name;
    }
    // The sheet opened on memory with the digest, and the first step left that tab; coming back by
    // key did not restore the digest.
    EXPECT_EQ(sheet.memorySource(), MemoryViewSource::settings) << "a step is a change of tab";
}

TEST(SettingsSheet, ControlTabStepsFromInsideAPanel)
{
    // Every tab's panel holds a focused text field, as the account panels' forms do.
    SettingsPanelTable panels;
    for (SettingsTab tab : SettingsTabs::all()) {
        panels[tab] = [](const SettingsPanelContext &, QWidget *parent) -> QWidget * {
            auto *panel = new QWidget(parent);
            auto *field = new QLineEdit(panel);
            field->setObjectName(QStringLiteral("field"));
            field->setAccessibleName(QStringLiteral("Field"));
            (new QVBoxLayout(panel))->addWidget(field);
            return panel;
        };
    }
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::voiceProfile, MemoryViewSource::settings}, panels);
    sheet.show();
    QApplication::setActiveWindow(&sheet);

    // These steps also build on each other: voiceProfile, reminders, about, general, about. The
    // backward step sends Key_Backtab because that is the key Qt reports for Tab with Shift held.
    const struct
    {
        const char *name;
        QKeyCombination keys;
        SettingsTab expected;
    } steps[] = {
        {"ctrl+tab", Qt::ControlModifier | Qt::Key_Tab, SettingsTab::reminders},
        {"ctrl+tab again", Qt::ControlModifier | Qt::Key_Tab, SettingsTab::about},
        {"ctrl+tab from the last wraps", Qt::ControlModifier | Qt::Key_Tab, SettingsTab::general},
        {"ctrl+shift+tab", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Backtab, SettingsTab::about},
    };
    for (const auto &step : steps) {
        // Each change of tab replaces the panel and its field, so the field is looked up again in
        // the current panel.
        auto *field = sheet.panel()->findChild<QLineEdit *>(QStringLiteral("field"));
        field->setFocus();
        ASSERT_TRUE(field->hasFocus()) << step.name;
        QTest::keyClick(field, step.keys.key(), step.keys.keyboardModifiers());
        // Reads the old field after its key was handled, so a change of tab by key must leave the
        // field alive until events run. Deleting it inside its own key event would break this
        // line.
        EXPECT_TRUE(field->text().isEmpty()) << step.name << ": the keys type nothing";
        const QPointer<QLineEdit> old(field);
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.tab(), step.expected) << step.name;
        EXPECT_FALSE(old) << step.name << ": the old panel is gone with its field";
        EXPECT_EQ(QApplication::focusWidget(), sheet.navRow(step.expected))
            << step.name << ": the new row holds the focus";
    }

    // From the selected row, Tab leaves the navigation for the sheet's controls.
    sheet.navRow(SettingsTab::about)->setFocus();
    // The selected row is the one row on the Tab chain, so a plain Tab has to land outside the
    // rows and leave the tab unchanged.
    QTest::keyClick(sheet.navRow(SettingsTab::about), Qt::Key_Tab);
    EXPECT_FALSE(qobject_cast<SettingsNavRow *>(QApplication::focusWidget()));
    EXPECT_EQ(sheet.tab(), SettingsTab::about);
}

TEST(SettingsSheet, ThePresenterBuildsFromTheRequestAndClosingLowersTheFlag)
{
    CoordinatorFixture f;
    AppCoordinator &coordinator = f.make();
    // Locals are destroyed in reverse order, so the presenter goes before the host, the log and
    // the coordinator's fixture that it was given.
    QWidget host;
    PanelLog log;
    SettingsSheetPresenter presenter(coordinator, &host, recordingPanels(log));
    EXPECT_FALSE(presenter.sheet());

    // The request is set before the flag, because raising the flag is what builds the sheet from
    // the request held at that moment.
    coordinator.setSettingsSheetRequest(SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest});
    coordinator.setShowSettingsSheet(true);
    ASSERT_TRUE(presenter.sheet());
    EXPECT_EQ(presenter.sheet()->tab(), SettingsTab::memory);
    EXPECT_EQ(presenter.sheet()->memorySource(), MemoryViewSource::digest);

    // A later request does not move the open sheet.
    coordinator.setSettingsSheetRequest(SettingsSheetRequest{});
    EXPECT_EQ(presenter.sheet()->tab(), SettingsTab::memory);

    presenter.sheet()->findChild<QAbstractButton *>(QStringLiteral("settingsClose"))->click();
    EXPECT_FALSE(coordinator.showSettingsSheet());
    QTest::qWait(0); // the closed sheet is deleted later
    // Plain event processing can leave deferred deletes waiting, so they are delivered by type
    // here. After that the presenter's pointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(presenter.sheet());

    // The request outlives the sheet; the next raise builds from it.
    coordinator.setShowSettingsSheet(true);
    ASSERT_TRUE(presenter.sheet());
    // The default request set while the first sheet was open takes effect now, and it stands for
    // the general tab.
    EXPECT_EQ(presenter.sheet()->tab(), SettingsTab::general);
    coordinator.setShowSettingsSheet(false);
    // Lowering the flag from the coordinator's side hides the sheet at once; the object still
    // exists here, as its deletion comes later.
    EXPECT_FALSE(presenter.sheet()->isVisible());
}

} // namespace
