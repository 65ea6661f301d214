/*
 * Checks the setup checklist from its row data up to the widgets that draw it. A state of three
 * flags, in the order integrations, tour, first task, feeds the row builder, and the strip, card,
 * rail and popover each present that state in their own form. Presses leave the widgets as
 * signals, which the tests catch with spies. The key label and its KeyReach are set separately
 * from the state and change only the wording of the first task. Widgets are found by object name
 * or button text, so both are part of what is tested.
 */
#include "app/Main/Setup/SetupChecklistViews.h"
#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Setup/SetupChecklistRows.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/CutTexts.h"
#include "tests/support/WidgetTexts.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

using test::labelTexts;

// Collects button texts in findChildren() order, which follows the widget tree and not the
// position on screen. Buttons without text are left out, while hidden ones with text are still
// listed.
QStringList buttonTexts(const QWidget &widget)
{
    QStringList texts;
    for (const auto *button : widget.findChildren<PlainTextButton *>())
        if (!button->text().isEmpty())
            texts << button->text();
    return texts;
}

// The rows come in a fixed order, so the tests index them: 0 integrations, 1 tour, 2 first task.
TEST(SetupChecklistRows, OpenAndDoneRowsForEachState)
{
    using Row = SetupChecklistRows::Row;
    using Step = SetupTasksState::Step;
    // The last argument turns the replay link on. It sets the secondary text of the tour row and
    // nothing on the integrations row.
    const auto rows
        = SetupChecklistRows::rows({true, false, false}, QStringLiteral("Right Alt"), KeyReach::reaches, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (Row{Step::integrations, true, QStringLiteral("checkmark"), QStringLiteral("Connect your integrations"),
                   QStringLiteral("Connected · manage them any time in Settings"), std::nullopt, std::nullopt}));
    EXPECT_EQ(rows[1],
              (Row{Step::tour, false, QStringLiteral("sparkles"), QStringLiteral("Meet your helpers"),
                   QStringLiteral("Two-minute tour · skip any time"), QStringLiteral("Start tour"),
                   QStringLiteral("Replay tour")}));
    EXPECT_EQ(rows[2].sub, QStringLiteral("Hold Right Alt anywhere and say what you need"));
    // The first task is completed by using the key, so its row offers no button.
    EXPECT_FALSE(rows[2].button);

    const auto done = SetupChecklistRows::rows({true, true, true}, QStringLiteral("x"), KeyReach::keyTaken, true);
    EXPECT_EQ(done[1].sub, QStringLiteral("Tour taken — browse the library any time"));
    EXPECT_EQ(done[1].secondary, QStringLiteral("Replay tour")) << "the replay link shows on a done row too";
    EXPECT_EQ(done[2].sub, QStringLiteral("Done")) << "a key that never reaches Ondi is not named on a done row";
    // With the flag off the replay text is absent, even though the tour is still open.
    EXPECT_FALSE(SetupChecklistRows::rows({}, QStringLiteral("x"), KeyReach::reaches, false)[1].secondary);
}

// Not to hold a key that never reaches Ondi: the first task's line says why, and what to do instead.
TEST(SetupChecklistRows, TheFirstTaskSaysWhatToDoWhereTheKeyNeverReachesOndi)
{
    // Only the keyTaken line names the key; the other three read the same whatever the label is.
    const struct
    {
        KeyReach reach;
        const char *sub;
    } rows[] = {
        {KeyReach::keyTaken, "Right Alt can't reach Ondi here — pick another in Settings → Hotkeys"},
        {KeyReach::refused, "Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings"},
        {KeyReach::unassigned, "Your desktop hasn't set a key for Ondi yet — assign one in its Shortcuts settings"},
        {KeyReach::noHotkeys, "Hotkeys can't reach Ondi on this desktop — use the microphone button"},
    };
    for (const auto &row : rows) {
        // The texts hold arrows and dashes outside ASCII, so they are decoded as UTF-8.
        const QString sub = QString::fromUtf8(row.sub);
        // The first two steps are done and the third open, because a done row would read "Done"
        // instead. The same sentence is then asked of stepHint(), so that row and hint cannot
        // drift apart.
        EXPECT_EQ(SetupChecklistRows::rows({true, true, false}, QStringLiteral("Right Alt"), row.reach, true)[2].sub,
                  sub);
        EXPECT_EQ(
            SetupChecklistRows::stepHint(SetupTasksState::Step::firstTask, QStringLiteral("Right Alt"), row.reach),
            sub);
    }
}

// The strip presents the first open step only. Its count is the number of done flags: {true, true,
// false} gives "2 OF 3", and with all three done the name, hint and button are gone.
TEST(SetupStrip, ShowsTheCurrentStepItsHintAndButton)
{
    const struct
    {
        const char *row;
        SetupTasksState state;
        QStringList name;
        QStringList hint;
        QStringList buttons;
        QString count;
    } rows[] = {
        {"nothing done",
         {false, false, false},
         {QStringLiteral("Connect your integrations")},
         {},
         {QStringLiteral("Add")},
         QStringLiteral("0 OF 3")},
        {"integrations done",
         {true, false, false},
         {QStringLiteral("Meet your helpers")},
         {QStringLiteral("Two-minute tour")},
         {QStringLiteral("Start tour")},
         QStringLiteral("1 OF 3")},
        {"two done",
         {true, true, false},
         {QStringLiteral("Send your first task")},
         {QStringLiteral("Hold Fn anywhere and say what you need")},
         {},
         QStringLiteral("2 OF 3")},
        {"all done", {true, true, true}, {}, {}, {}, QStringLiteral("3 OF 3")},
    };
    for (const auto &row : rows) {
        // No reach is passed, and the expected "Hold Fn" hint shows that a strip assumes the key
        // works until told otherwise.
        SetupStrip strip(row.state, QStringLiteral("Fn"));
        EXPECT_EQ(labelTexts(strip, QStringLiteral("setupStepName")), row.name) << row.row;
        EXPECT_EQ(labelTexts(strip, QStringLiteral("setupStepHint")), row.hint) << row.row;
        EXPECT_EQ(buttonTexts(strip), row.buttons) << row.row;
        EXPECT_EQ(labelTexts(strip, QStringLiteral("setupCount")), QStringList{row.count}) << row.row;
    }
}

// One strip is taken through successive states, so this also covers updates in place and not just
// construction.
TEST(SetupStrip, ButtonsSendTheirIntentsAndTheKeyLabelFollows)
{
    SetupStrip strip({false, false, false}, QStringLiteral("Fn"));
    QSignalSpy add(&strip, &SetupStrip::addIntegrationsRequested);
    QSignalSpy tour(&strip, &SetupStrip::startTourRequested);
    strip.findChild<PlainTextButton *>()->click();
    EXPECT_EQ(add.count(), 1);

    strip.setState({true, false, false});
    // The button is looked up again after setState(), so the test does not depend on the old one
    // surviving. The same lookup now finds the tour button.
    strip.findChild<PlainTextButton *>()->click();
    EXPECT_EQ(tour.count(), 1);

    strip.setState({true, true, false});
    // The hint contains the key label only while the first task is the current step, hence the
    // state change before it.
    strip.setAssistantKeyLabel(QStringLiteral("Right Ctrl"));
    EXPECT_EQ(labelTexts(strip, QStringLiteral("setupStepHint")),
              QStringList{QStringLiteral("Hold Right Ctrl anywhere and say what you need")});
    // Changing the reach keeps the label set earlier: the new sentence still names Right Ctrl.
    strip.setAssistantKeyReaches(KeyReach::keyTaken);
    EXPECT_EQ(labelTexts(strip, QStringLiteral("setupStepHint")),
              QStringList{QStringLiteral("Right Ctrl can't reach Ondi here — pick another in Settings → Hotkeys")});
    strip.setAssistantKeyReaches(KeyReach::refused);
    EXPECT_EQ(labelTexts(strip, QStringLiteral("setupStepHint")),
              QStringList{QStringLiteral("Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings")});
}

// The first task's longer line where its key can't reach Ondi wraps in full, in the sidebar's popover
// and in the strip at its widest.
TEST(SetupTasksView, TheFirstTasksLineShowsWholeWhereTheKeyCannotReachOndi)
{
    for (const KeyReach reach : {KeyReach::keyTaken, KeyReach::refused, KeyReach::unassigned, KeyReach::noHotkeys}) {
        SetupTasksCard card({true, true, false}, QStringLiteral("Right Super"), true);
        card.setAssistantKeyReaches(reach);
        // The popover is 480 wide and insets its card by 12, so the card gets 480 - 24 = 456.
        card.setFixedWidth(480 - 24);
        SetupStrip strip({true, true, false}, QStringLiteral("Right Super"));
        strip.setAssistantKeyReaches(reach);
        strip.setFixedWidth(SetupStrip::maxWidth);
        // The casts give both views one common type, which the braced list needs.
        for (QWidget *view : {static_cast<QWidget *>(&card), static_cast<QWidget *>(&strip)}) {
            view->show();
            // Lets the pending layout work after show() finish before the texts are measured.
            QApplication::processEvents();
            EXPECT_EQ(test::cutTexts(*view), QStringList()) << view->objectName().toStdString();
        }
        // value(2) yields an empty string if the card has fewer lines, so a missing row fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(labelTexts(card, QStringLiteral("setupTaskSub")).value(2),
                  SetupChecklistRows::holdHint(QStringLiteral("Right Super"), reach));
    }
}

// With integrations open and the other two done, "Add" is the only button left: a done tour has no
// start button, and replay is switched off.
TEST(SetupTasksCard, DrawsEveryRowWithItsButtonsAndCount)
{
    SetupTasksCard card({false, true, true}, QStringLiteral("Fn"), false);
    card.setFixedWidth(480);
    EXPECT_EQ(labelTexts(card, QStringLiteral("setupCount")), QStringList{QStringLiteral("2 OF 3 DONE")});
    EXPECT_EQ(buttonTexts(card), QStringList{QStringLiteral("Add")});
    EXPECT_TRUE(labelTexts(card, QStringLiteral("setupTaskDot")).isEmpty()) << "no replay link, no separator";
    const auto names = card.findChildren<QLabel *>(QStringLiteral("setupTaskName"));
    // Stops the test here on a wrong count, since the next checks index into the list.
    ASSERT_EQ(names.size(), 3);
    // Done rows are struck through and open ones are not.
    EXPECT_FALSE(names[0]->font().strikeOut());
    EXPECT_TRUE(names[1]->font().strikeOut());

    QSignalSpy add(&card, &SetupTasksCard::addIntegrationsRequested);
    card.findChild<PlainTextButton *>(QStringLiteral("setupButton"))->click();
    EXPECT_EQ(add.count(), 1);
}

TEST(SetupTasksCard, TheReplayLinkAsksForTheMainTour)
{
    SetupTasksCard card({false, false, false}, QStringLiteral("Fn"), true);
    // The replay link precedes the start button in the widget tree, hence this order.
    EXPECT_EQ(buttonTexts(card),
              (QStringList{QStringLiteral("Add"), QStringLiteral("Replay tour"), QStringLiteral("Start tour")}));
    EXPECT_EQ(labelTexts(card, QStringLiteral("setupCount")), QStringList{QStringLiteral("0 OF 3 DONE")});
    QSignalSpy replay(&card, &SetupTasksCard::replayMainTourRequested);
    card.findChild<PlainTextButton *>(QStringLiteral("setupTaskLink"))->click();
    EXPECT_EQ(replay.count(), 1);
}

// "Start tour" starts the Helpers tour and "Replay tour" the main window's: each button says what it acts
// on, in the strip and in the card alike.
TEST(SetupTasksCard, EachButtonSaysWhatItActsOn)
{
    // Finds a button by its text and returns its accessible description. If there is none, the
    // returned text names the missing button, so the failure explains itself.
    const auto description = [](const QWidget &widget, const QString &text) {
        for (auto *button : widget.findChildren<PlainTextButton *>())
            if (button->text() == text)
                return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
        return QStringLiteral("(no %1)").arg(text);
    };
    SetupTasksCard card({false, false, false}, QStringLiteral("Fn"), true);
    EXPECT_EQ(description(card, QStringLiteral("Start tour")), QStringLiteral("The Helpers tour"));
    EXPECT_EQ(description(card, QStringLiteral("Replay tour")), QStringLiteral("The tour of the main window"));
    EXPECT_EQ(description(card, QStringLiteral("Add")), QStringLiteral("Connect your integrations"));
    // The strip shows "Start tour" only while the tour is the current step, so integrations must
    // be done here.
    SetupStrip strip({true, false, false}, QStringLiteral("Fn"));
    EXPECT_EQ(description(strip, QStringLiteral("Start tour")), QStringLiteral("The Helpers tour"));
}

// The rail counts what is left while its bar shows what is done. Two of three done leaves "1 of 3"
// and fills 44 * 2 / 3, about 29.33.
TEST(FinishSetupRail, TheBarGivesWayToTheDismissButtonUnderThePointer)
{
    const struct
    {
        SetupTasksState state;
        QString left;
        qreal fill;
    } rows[] = {
        {{false, false, false}, QStringLiteral("3 of 3 left"), 0},
        {{false, true, true}, QStringLiteral("1 of 3 left"), 44.0 * 2 / 3},
    };
    for (const auto &row : rows) {
        FinishSetupRail rail(row.state);
        EXPECT_EQ(labelTexts(rail, QStringLiteral("railLeft")), QStringList{row.left});
        EXPECT_NEAR(rail.barFill(), row.fill, 0.01);
    }

    FinishSetupRail rail({false, true, true});
    rail.resize(240, 48);
    // isVisible() on the children is true only once the rail itself is shown.
    rail.show();
    auto *bar = rail.findChild<QWidget *>(QStringLiteral("railProgress"));
    auto *dismiss = rail.findChild<PlainTextButton *>(QStringLiteral("railDismiss"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(dismiss->isVisible());

    // Hover is set directly, so the outcome does not depend on where the real pointer is.
    rail.setHovering(true);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(dismiss->isVisible());
    QSignalSpy dismissed(&rail, &FinishSetupRail::dismissRequested);
    QSignalSpy opened(&rail, &FinishSetupRail::openRequested);
    dismiss->click();
    EXPECT_EQ(dismissed.count(), 1);
    // The dismiss button lies inside the clickable rail, so its click must not also count as
    // opening it.
    EXPECT_EQ(opened.count(), 0);
    // A click on the rail's own surface, away from the dismiss button, does open it.
    QTest::mouseClick(&rail, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened.count(), 1);

    rail.setHovering(false);
    EXPECT_TRUE(bar->isVisible());
}

// A listener hears a button and can press it as any other: its action, Space, Return and Enter.
TEST(FinishSetupRail, ReadsAsAButtonThatEveryWayOfPressingOpens)
{
    FinishSetupRail rail({false, true, true});
    rail.resize(240, 48);
    rail.show();
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&rail);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Finish setup"));
    EXPECT_TRUE(test::everyNodeReadsAsWhatItIs(&rail));
    QSignalSpy opened(&rail, &FinishSetupRail::openRequested);
    ASSERT_NE(node->actionInterface(), nullptr);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Qt's press shows the button down a moment before it clicks.
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return opened.count() == 1; }, 30000));
    // Together with the press action above, the three keys bring the count to 1 + 3 = 4. No wait
    // follows, so the keys must open it immediately.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&rail, key);
    EXPECT_EQ(opened.count(), 4);
}

} // namespace
} // namespace quillstead

namespace quillstead {
namespace {

// Checks that an action reaches its listener with the popover already hidden, and that the popover
// then deletes itself.
TEST(SetupTasksPopover, EveryCardActionClosesThePopoverFirst)
{
    QWidget sidebar;
    sidebar.resize(240, 400);
    sidebar.show();
    const struct
    {
        const char *row;
        const char *button;
        // A pointer to the signal lets one loop body connect to a different intent for each row.
        void (SetupTasksPopover::*intent)();
    } rows[] = {
        {"add", "setupButton", &SetupTasksPopover::addIntegrationsRequested},
        {"replay", "setupTaskLink", &SetupTasksPopover::replayMainTourRequested},
    };
    for (const auto &row : rows) {
        // The popover destroys itself after closing, so it is held by a QPointer, which turns null
        // at that moment. Each row opens a new one.
        QPointer<SetupTasksPopover> popover
            = SetupTasksPopover::open(&sidebar, {false, false, false}, QStringLiteral("Fn"), true);
        ASSERT_TRUE(popover->isVisible()) << row.row;
        EXPECT_EQ(popover->width(), 480);
        EXPECT_EQ(popover->card()->geometry().topLeft(), QPoint(12, 12));
        bool closedFirst = false;
        // Visibility is read inside the handler, at the moment the signal fires; checking after
        // the click could not tell which came first.
        QObject::connect(popover, row.intent, [&] { closedFirst = !popover->isVisible(); });
        popover->findChild<PlainTextButton *>(QString::fromLatin1(row.button))->click();
        EXPECT_TRUE(closedFirst) << row.row;
        // No event loop is running to carry out deleteLater(), so the pending deletions are
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popover.isNull()) << row.row << ": deleted once closed";
    }
}

} // namespace
} // namespace quillstead
