/*
 * Builds chat sessions by hand and checks what the header and its notification popover make of
 * them: texts, menu entries, dialogs, layout, accessible names and keyboard focus. The widgets are
 * driven directly and their signals are caught by spies, so no view model takes part and a request
 * such as a rename ends at the signal. What a widget shows follows from the session passed to its
 * constructor, which is why a changed session gets a new widget. Where a mute time matters, the
 * manual clock is set before the widgets are built, because a mute counts against that clock's
 * now.
 */
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/NotificationSettingsPopover.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/AccessiblePress.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/ManualClock.h"
#include "ui/ConfirmPrompt.h"
#include "ui/SymbolTextButton.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Sets the id, title and channel and leaves the other fields at their defaults, so a test adds
// just the field it is about. The title is derived from the id: "n" gives "Title of n", which is
// what the header falls back to when there is no recipient name.
ChatSession thread(const QString &id, std::optional<ThreadChannel> channel)
{
    ChatSession s;
    s.id = id;
    s.title = QStringLiteral("Title of ") + id;
    s.channel = channel;
    return s;
}

// Puts "-" for a separator, so one list comparison covers wording, order and grouping, and an
// index in the result is also the index in the menu's actions().
QStringList menuTexts(const ThreadHeader &header)
{
    QStringList texts;
    for (QAction *action : header.overflowMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST(ThreadHeader, TitlesAndSubtitles)
{
    ChatSession slack = thread(QStringLiteral("s"), ThreadChannel::slack);
    slack.recipientName = QStringLiteral("Design Team");
    slack.status = ThreadStatus::awaitingReply;
    // Copied after the name and status are set, so it differs from the first session in its handle
    // and status alone. Without a stored handle the subtitle derives one from the name ("Design
    // Team" gives "@design"); a stored one is shown unchanged, without an added "@".
    ChatSession handle = slack;
    handle.recipientHandle = QStringLiteral("design-team");
    handle.status = ThreadStatus::active;
    ChatSession blankName = thread(QStringLiteral("b"), ThreadChannel::email);
    // Three spaces are not an empty name: the title stays "   " and does not fall back to "Title
    // of b".
    blankName.recipientName = QStringLiteral("   ");
    ChatSession project = thread(QStringLiteral("p"), ThreadChannel::project);
    project.status = ThreadStatus::newReply;
    struct Row
    {
        const char *name;
        ChatSession thread;
        QString title;
        QStringList subtitle;
    };
    // The number of subtitle parts matters as well as their text. The assistant and project rows
    // differ in this: one part against two. An email thread with nothing to add expects two parts,
    // the second empty, while an active thread with a handle has no third part at all.
    const Row rows[] = {
        {"assistant",
         thread(ChatSession::assistantId, std::nullopt),
         QStringLiteral("Ondi"),
         {QStringLiteral("Your private assistant · always on")}},
        {"slack awaiting",
         slack,
         QStringLiteral("Design Team"),
         {QStringLiteral("Slack"), QStringLiteral("@design"), QStringLiteral("awaiting reply")}},
        {"handle as stored",
         handle,
         QStringLiteral("Design Team"),
         {QStringLiteral("Slack"), QStringLiteral("design-team")}},
        {"blank name keeps the dot", blankName, QStringLiteral("   "), {QStringLiteral("Email"), QString()}},
        {"no channel",
         thread(QStringLiteral("n"), std::nullopt),
         QStringLiteral("Title of n"),
         {QStringLiteral("Ondi"), QString()}},
        {"project",
         project,
         QStringLiteral("Title of p"),
         {QStringLiteral("Project · keeps this project's full context"), QStringLiteral("new reply")}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ThreadHeader::title(row.thread), row.title) << row.name;
        EXPECT_EQ(ThreadHeader::subtitleParts(row.thread), row.subtitle) << row.name;
    }
}

TEST(ThreadHeader, OverflowMenuByPinStatusAndPolicy)
{
    ThreadHeader assistant(thread(ChatSession::assistantId, std::nullopt), true);
    // The assistant's header has no overflow button, so menuTexts, which reads the menu without a
    // null check, is not called for it.
    EXPECT_EQ(assistant.overflowButton(), nullptr);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&assistant));

    ChatSession open = thread(QStringLiteral("o"), ThreadChannel::slack);
    ThreadHeader plain(open, true);
    ASSERT_TRUE(plain.overflowButton());
    EXPECT_TRUE(test::accessiblePressOpensMenu(*plain.overflowButton())) << "a screen reader's press opens it";
    EXPECT_EQ(menuTexts(plain),
              (QStringList{QStringLiteral("Rename"), QStringLiteral("Pin to top"), QStringLiteral("-"),
                           QStringLiteral("Mark as resolved"), QStringLiteral("-"), QStringLiteral("Delete chat")}));
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&plain));

    // Being pinned and closed flips both toggling entries at once: "Pin to top" becomes "Unpin"
    // and "Mark as resolved" becomes "Reopen". The false passed to the header below is what
    // disables deleting.
    ChatSession pinnedClosed = open;
    pinnedClosed.pinned = true;
    pinnedClosed.status = ThreadStatus::closed;
    ThreadHeader locked(pinnedClosed, false);
    // Separators take up positions too: 0 is the rename, 1 the pin entry, 2 a separator, 3 the
    // status entry, 4 a separator and 5 the delete entry. The at(1) and at(3) triggers further
    // down rely on the same numbering.
    const QStringList texts = menuTexts(locked);
    EXPECT_EQ(texts.at(1), QStringLiteral("Unpin"));
    EXPECT_EQ(texts.at(3), QStringLiteral("Reopen"));
    EXPECT_TRUE(texts.last().endsWith(QStringLiteral("Delete chat — Managed by your organization")));
    EXPECT_FALSE(locked.overflowMenu()->actions().last()->isEnabled());
    for (const ThreadHeader *header : {&plain, &locked}) {
        // Comparing the two flags for equality checks both directions: an entry without an icon
        // fails, and so does a separator with one.
        for (const QAction *action : header->overflowMenu()->actions())
            EXPECT_EQ(action->icon().isNull(), action->isSeparator())
                << "every item has its symbol: " << action->text().toStdString();
    }

    QSignalSpy pin(&locked, &ThreadHeader::pinRequested);
    QSignalSpy status(&locked, &ThreadHeader::statusRequested);
    locked.overflowMenu()->actions().at(1)->trigger();
    locked.overflowMenu()->actions().at(3)->trigger();
    ASSERT_EQ(pin.count(), 1);
    // The second argument is the state being asked for, not the present one: the pinned thread
    // asks for false, and the closed thread asks for active.
    EXPECT_EQ(pin.first().at(1).toBool(), false);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().at(1).value<ThreadStatus>(), ThreadStatus::active);
}

TEST(ThreadHeader, RenameFillsTheRecipientAndDeleteAsksFirst)
{
    ChatSession delegation = thread(QStringLiteral("d"), ThreadChannel::imessage);
    delegation.recipientName = QStringLiteral("Marlo");
    ThreadHeader header(delegation, true);
    QSignalSpy renamed(&header, &ThreadHeader::renameRequested);
    // Returns with the dialog still open, so the test can read the field, change it and accept the
    // dialog itself.
    header.beginRename();
    ASSERT_TRUE(header.renameDialog());
    // The field starts from the recipient name because the thread has one; its title, "Title of
    // d", is not offered.
    EXPECT_EQ(header.renameField()->text(), QStringLiteral("Marlo"));
    header.renameField()->setText(QStringLiteral("  Marlo B  "));
    header.renameDialog()->accept();
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.first().at(1).toString(), QStringLiteral("  Marlo B  ")) << "trimming is the view model's";

    QSignalSpy deleted(&header, &ThreadHeader::deleteThreadRequested);
    // The answer has to be set before confirmDelete asks, since no one is there to press a button.
    // The same spy covers both calls, so a final count of 1 shows that the refusal sent nothing
    // and the consent sent one request.
    ConfirmPrompt::setNextAnswer(false);
    header.confirmDelete();
    EXPECT_EQ(deleted.count(), 0);
    ConfirmPrompt::setNextAnswer(true);
    header.confirmDelete();
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(ConfirmPrompt::lastQuestion()->message, QStringLiteral("Delete this chat?"));
}

TEST(NotificationSettingsPopover, MuteChoicesAndTheSoundSwitch)
{
    ScopedManualClock clock;
    clock.clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(14, 20), Qt::UTC));
    ChatSession open = thread(QStringLiteral("o"), ThreadChannel::slack);
    // The mute ended five seconds before the clock's now. The value is present but passed, so the
    // bell shows its plain tooltip and the popover offers the three mute choices instead of
    // "Unmute".
    open.notificationMutedUntil = clock.clock.now().addSecs(-5);

    ThreadHeader header(open, true);
    EXPECT_EQ(header.bellButton()->toolTip(), QStringLiteral("Notifications")) << "a passed mute is no mute";

    NotificationSettingsPopover popover(open);
    EXPECT_EQ(popover.muteChoices(),
              (QStringList{QStringLiteral("Mute for 1 hour"), QStringLiteral("Mute until tomorrow"),
                           QStringLiteral("Mute forever")}));
    EXPECT_EQ(popover.statusText(), QString());
    EXPECT_TRUE(popover.soundSwitch()->isChecked()) << "no stored setting means the sound is on";
    QSignalSpy muted(&popover, &NotificationSettingsPopover::muteChosen);
    QSignalSpy sound(&popover, &NotificationSettingsPopover::soundChosen);
    // The switch starts on, so turning it off and then on again makes two real changes, which is
    // what the expected count of 2 depends on.
    popover.soundSwitch()->setChecked(false);
    popover.soundSwitch()->setChecked(true);
    ASSERT_EQ(sound.count(), 2);
    EXPECT_FALSE(sound.at(0).at(0).toBool());
    EXPECT_TRUE(sound.at(1).at(0).toBool());
    popover.choose(QStringLiteral("Mute for 1 hour"));
    ASSERT_EQ(muted.count(), 1);
    // The clock has not moved since 14:20, so the end can be compared exactly: 14:20 plus 3600
    // seconds is 15:20.
    EXPECT_EQ(muted.first().at(0).value<std::optional<QDateTime>>(), clock.clock.now().addSecs(3600));

    ChatSession mutedThread = open;
    mutedThread.notificationMutedUntil = clock.clock.now().addSecs(3600);
    ThreadHeader mutedHeader(mutedThread, true);
    EXPECT_EQ(mutedHeader.bellButton()->toolTip(), QStringLiteral("Muted — click to manage"));
    NotificationSettingsPopover unmute(mutedThread);
    EXPECT_EQ(unmute.muteChoices(), QStringList{QStringLiteral("Unmute")});
    EXPECT_TRUE(unmute.statusText().startsWith(QStringLiteral("muted until ")));
    QSignalSpy unmuted(&unmute, &NotificationSettingsPopover::muteChosen);
    unmute.choose(QStringLiteral("Unmute"));
    ASSERT_EQ(unmuted.count(), 1);
    // An empty optional is sent as the signal's argument, so the count checked above is what tells
    // a chosen unmute from no signal at all.
    EXPECT_EQ(unmuted.first().at(0).value<std::optional<QDateTime>>(), std::nullopt) << "unmute removes the end date";
}

TEST(NotificationSettingsPopover, RowsLineUpWithTheHeaderInsideTheEdge)
{
    ScopedManualClock clock;
    ChatSession open = thread(QStringLiteral("o"), std::nullopt);
    NotificationSettingsPopover popover(open);
    popover.show(); // lays the rows out
    // Gives a horizontal position in the popover's coordinates. The optional point is in the
    // widget's own coordinates: left out, it measures the widget's edge; given the label's corner,
    // it measures where the text starts.
    const auto leftOf
        = [&](const QWidget *widget, QPointF at = {}) { return widget->mapTo(&popover, at.toPoint()).x(); };
    // The bell in the popover's heading sets the reference line; the labels of the rows and the
    // sound switch are then held to it.
    const int inset = leftOf(popover.findChild<QLabel *>(QStringLiteral("popoverBell")));
    EXPECT_EQ(inset, 14);
    const QList<SymbolTextButton *> rows = popover.findChildren<SymbolTextButton *>(QStringLiteral("muteChoice"));
    // Three rows are expected because the session carries no mute; a muted one would offer a
    // single choice. Stopping here also keeps the loop below from passing on an empty list.
    ASSERT_EQ(rows.size(), 3);
    for (const SymbolTextButton *row : rows) {
        EXPECT_EQ(leftOf(row), 0) << qPrintable(row->text()) << ": the whole row takes clicks";
        EXPECT_EQ(leftOf(row, row->labelRect().topLeft()), inset) << qPrintable(row->text());
        EXPECT_LE(row->labelRect().right(), row->width() - 14) << qPrintable(row->text());
    }
    EXPECT_EQ(leftOf(popover.soundSwitch()), inset);
}

} // namespace

namespace quillstead {
namespace {

// Qt leaves popups out of the application's windows: the open popover is listed, named and with its
// role, so a screen reader can review it; closed, it is gone.
TEST(NotificationSettingsPopover, IsAmongTheApplicationsWindowsWhileOpen)
{
    ScopedManualClock clock;
    ChatSession open = thread(QStringLiteral("o"), std::nullopt);
    // Searches the application's accessible children for the popover and returns null when it is
    // not among them. It also checks that indexOfChild gives back the same index, so that walking
    // down to the window and asking for its position agree.
    const auto listed = [](QWidget *popover) -> QAccessibleInterface * {
        QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; i < application->childCount(); ++i) {
            if (QAccessibleInterface *window = application->child(i); window && window->object() == popover) {
                EXPECT_EQ(application->indexOfChild(window), i);
                return window;
            }
        }
        return nullptr;
    };
    auto *popover = new NotificationSettingsPopover(open);
    // Turns null if the popover is destroyed along the way, so the delete at the end either frees
    // it or does nothing.
    QPointer<NotificationSettingsPopover> alive(popover);
    EXPECT_EQ(listed(popover), nullptr);
    popover->show();
    QAccessibleInterface *window = listed(popover);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::PopupMenu);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Notifications"));
    popover->hide();
    EXPECT_EQ(listed(popover), nullptr);
    delete alive.data();
}

// Opened from the keyboard, the popover takes the focus to its first choice, as a menu does: a screen
// reader says where the person is, and the choices are one key away.
TEST(NotificationSettingsPopover, OpensWithTheFocusOnItsFirstChoice)
{
    ScopedManualClock clock;
    QWidget window;
    auto *header = new ThreadHeader(thread(QStringLiteral("o"), std::nullopt), true, &window);
    window.resize(700, 80);
    header->resize(700, 60);
    ASSERT_TRUE(test::showActive(window));
    QToolButton *bell = nullptr;
    // Finds the bell by the name a screen reader would announce, so the search fails if that name
    // is lost.
    for (QToolButton *button : header->findChildren<QToolButton *>())
        if (button->accessibleName() == QStringLiteral("Notifications"))
            bell = button;
    ASSERT_NE(bell, nullptr);
    bell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bell, Qt::Key_Space);
    auto *popover = header->findChild<NotificationSettingsPopover *>();
    ASSERT_NE(popover, nullptr);
    // Focus may move some event turns after the key press, so the test waits for it to leave the
    // bell. The condition also holds when nothing has focus, which the null check below rules out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != bell; }));
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->window(), popover);
    auto *row = qobject_cast<QAbstractButton *>(focused);
    ASSERT_NE(row, nullptr);
    // value(0) yields an empty string for an empty list where at(0) would stop the program, so a
    // popover without choices shows up as a failed comparison.
    EXPECT_EQ(row->text(), popover->muteChoices().value(0));
    popover->close();
}

} // namespace
} // namespace quillstead
