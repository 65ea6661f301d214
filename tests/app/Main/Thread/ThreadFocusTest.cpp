// The keyboard's way through the conversation pane in a window laid out as the main window is: the
// pane, then a sidebar made after it, beside it.

#include "app/Main/Thread/AssistantBrief.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Services/Setup/SetupTasksModel.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/LinkPreview/LinkMetadataCache.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/TabWalk.h"
#include "tests/support/TempFixtures.h"
#include "ui/ScrollToFocus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Answers each lookup with no metadata, so the links in the test replies need no network.
QCoro::Task<std::optional<LinkMetadata>> noPages(QUrl, CancellationToken)
{
    co_return std::nullopt;
}

// Replies that each end with a link (a Tab stop, and a preview card under the reply).
QList<ChatMessage> linkedReplies(const QString &threadId, int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i)
        messages << paneMessage(QStringLiteral("m%1").arg(i), threadId, i, MessageRole::assistant,
                                QStringLiteral("Reply %1, more in [the plan](https://plan.test/%1).").arg(i));
    return messages;
}

// Puts the pane in a real, active window, because the tests press Tab and read the application's
// focus widget. The pane is deliberately created before the sidebar but laid out to its right:
// Qt's default Tab order follows creation, not layout, so the order on screen has to be arranged.
class ThreadKeyboard : public ::testing::Test
{
protected:
    ThreadKeyboard()
    {
        ScrollToFocus::install();
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        pane = new ThreadPane({}, &window);
        auto *sidebar = new QWidget(&window);
        auto *sideColumn = new QVBoxLayout(sidebar);
        for (const char *name : {"Chats", "Tasks"}) {
            auto *button = new QPushButton(QLatin1String(name), sidebar);
            sideColumn->addWidget(button);
            sidebarButtons.append(button);
        }
        row->addWidget(sidebar);
        row->addWidget(pane, 1);
        // Created without a parent and handed to the pane below; composerText stays as the handle
        // by which the tests recognise the last stop.
        auto *composer = new QWidget;
        auto *composerRow = new QHBoxLayout(composer);
        composerText = new QLineEdit(composer);
        composerText->setObjectName(QStringLiteral("composerText"));
        composerRow->addWidget(composerText);
        pane->setComposer(composer);
        window.resize(1100, 700);
        // An EXPECT, since GoogleTest's fatal assertions return from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(showActive(window));
    }

    void showThread(const QList<ChatMessage> &messages)
    {
        pane->setThread(paneThread(QStringLiteral("t")), messages);
        settle();
    }

    void settle()
    {
        // The clock moves before events run, so work that has come due is handled in the same
        // round. Three rounds, three seconds in all, let work started by one round finish in a
        // later one.
        for (int i = 0; i < 3; ++i) {
            clock.clock.advance(std::chrono::seconds(1));
            QCoreApplication::processEvents();
        }
    }

    // The row (by its place in the list) of a widget in the conversation, or -1.
    qsizetype entryOf(const QWidget *widget) const
    {
        const QStringList ids = pane->visibleEntryIds();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const MessageRow *row = pane->row(ids.at(i));
            // An entry may have no row widget, hence the null check. isAncestorOf is false for the
            // widget itself, so a focused row, as opposed to a control inside it, gives -1.
            if (row && row->isAncestorOf(widget))
                return i;
        }
        return -1;
    }

    // Members are destroyed in reverse order: the window and its pane go first, then the override,
    // the cache and the clock. The override is also in place before the constructor body creates
    // the pane.
    ScopedManualClock clock;
    LinkMetadataCache cache{&noPages};
    SharedInstance<LinkMetadataCache>::ScopedOverride pages{&cache};
    QWidget window;
    ThreadPane *pane = nullptr;
    QList<QPushButton *> sidebarButtons;
    QLineEdit *composerText = nullptr;
};

TEST_F(ThreadKeyboard, TabGoesFromTheSidebarToTheHeaderThenTheThreadTopToBottomThenTheComposer)
{
    showThread(linkedReplies(QStringLiteral("t"), 14));
    // The rows near the end were built first; scrolling up builds older ones, made later still.
    pane->scrollArea()->verticalScrollBar()->setValue(0);
    // Lets the rows at the top be built before the jump back down; without it the two scrolls
    // could pass with nothing made in between.
    settle();
    pane->scrollArea()->verticalScrollBar()->setValue(pane->scrollArea()->verticalScrollBar()->maximum());
    settle();

    enum class Part { sidebar, header, thread, composer, other };
    struct Stop
    {
        Part part;
        qsizetype entry;
        QWidget *widget;
        bool inSight;
    };
    const auto partOf = [&](QWidget *widget) {
        if (sidebarButtons.contains(widget))
            return Part::sidebar;
        if (pane->header()->isAncestorOf(widget))
            return Part::header;
        if (pane->scrollArea()->isAncestorOf(widget))
            return Part::thread;
        if (widget == composerText)
            return Part::composer;
        return Part::other;
    };
    // Starting on the last sidebar button makes the next Tab leave the sidebar. The walk ends when
    // the focus comes round to the first one.
    sidebarButtons.last()->setFocus(Qt::TabFocusReason);
    QList<Stop> stops;
    // The limit ends the walk even if the focus never returns to the sidebar.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "stop " << i;
        if (focus == sidebarButtons.first())
            break;
        // Both rectangles are put in window coordinates so they can be compared. Intersecting is
        // enough, so a partly visible control counts as in sight.
        const QRect shown(focus->mapTo(&window, QPoint(0, 0)), focus->size());
        const QScrollArea *area = pane->scrollArea();
        const QRect viewport(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
        // Row and visibility are recorded at each stop, because later stops may scroll the thread.
        stops.append({partOf(focus), entryOf(focus), focus, viewport.intersects(shown)});
    }
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(stops.first().part, Part::header) << "the header follows the sidebar";
    // The index is the place on screen: 0, 1, 1, 2 passes and 0, 1, 0 fails. A part not listed,
    // such as sidebar or other, gives -1 and fails too.
    const QList<Part> screen{Part::header, Part::thread, Part::composer};
    qsizetype lastPart = 0;
    qsizetype lastEntry = -1;
    int threadStops = 0;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const Stop &stop = stops.at(i);
        const qsizetype part = screen.indexOf(stop.part);
        ASSERT_GE(part, lastPart) << "stop " << i << " ('" << stop.widget->objectName().toStdString()
                                  << "') goes back up the screen";
        if (stop.part == Part::thread) {
            ++threadStops;
            // Equal entries are allowed, since one reply can hold several stops, such as its link
            // and its card.
            ASSERT_GE(stop.entry, lastEntry) << "stop " << i << ": an older row after a newer one";
            lastEntry = stop.entry;
            EXPECT_TRUE(stop.inSight) << "stop " << i << " is focused out of sight";
        }
        lastPart = part;
    }
    // Keeps the order and sight checks from passing merely because few thread controls were
    // reached.
    EXPECT_GT(threadStops, 4);
    EXPECT_EQ(stops.last().part, Part::composer) << "the composer comes last, then the sidebar again";
}

TEST_F(ThreadKeyboard, AControlThatGoesWithItsRowLeavesTheFocusOnTheNextOneNotNowhere)
{
    QList<ChatMessage> messages = linkedReplies(QStringLiteral("t"), 3);
    showThread(messages);
    MessageRow *middle = pane->row(messages.at(1).id);
    ASSERT_TRUE(middle);
    QWidget *control = nullptr;
    // The test on control keeps the first match, as the loop has no break. A hidden child is
    // passed over because it couldn't take the focus.
    for (QWidget *child : middle->findChildren<QWidget *>())
        if (!control && (child->focusPolicy() & Qt::TabFocus) && child->isVisible())
            control = child;
    ASSERT_TRUE(control);
    control->setFocus(Qt::TabFocusReason);

    // After this, index 1 is the former third reply, the one that must receive the focus. The
    // middle row and its control may be gone once the pane updates, so neither pointer is used
    // again.
    messages.removeAt(1);
    pane->setMessages(messages);
    settle();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "the focus went nowhere";
    EXPECT_TRUE(pane->row(messages.at(1).id) && pane->row(messages.at(1).id)->isAncestorOf(focus))
        << "on " << focus->metaObject()->className() << " '" << focus->objectName().toStdString() << "'";
}

TEST_F(ThreadKeyboard, TheFrontDoorIsReadTopToBottomThoughItsPartsAreRedrawnAfterIt)
{
    // Declared before the model and the override that depend on it, so it is destroyed after them.
    ScopedTempDefaults defaults;
    SetupTasksModel setup(&defaults.store(), nullptr);
    SharedInstance<SetupTasksModel>::ScopedOverride installed(&setup);
    pane->setThread(paneThread(ChatSession::assistantId, std::nullopt), QList<ChatMessage>{});
    settle();
    ASSERT_EQ(pane->area(), ThreadPane::Area::frontDoor);
    // The brief's rows and the setup strip are made again, after the examples below them.
    FrontDoorInputs inputs;
    // This count is what the accessible name "2 tasks tracked…" is checked against below.
    inputs.counts.pressingTasks = 2;
    pane->setFrontDoorInputs(inputs);
    defaults.store().set(SetupTasksModel::helpersTourSeenKey, true);
    settle();

    // The brief's parent rather than the brief, so stops in the parts beside it are covered as
    // well.
    QWidget *door = pane->brief()->parentWidget();
    const QList<QWidget *> stops
        = tabWalk(sidebarButtons.last(), [&](QWidget *focus) { return sidebarButtons.contains(focus); });
    QStringList reached;
    for (const QWidget *stop : stops)
        if (door->isAncestorOf(stop))
            reached << stop->accessibleName();
    // Shows that the redrawn row was actually reached; the order check alone could pass without
    // it.
    EXPECT_TRUE(reached.contains(QStringLiteral("2 tasks tracked from your conversations, See tasks")))
        << reached.join(QStringLiteral(", ")).toStdString();
    const std::optional<std::string> wrong = outOfReadingOrder(stops, *door);
    // GoogleTest evaluates the streamed text only on failure, so the optional is dereferenced only
    // when it holds a value.
    EXPECT_FALSE(wrong) << *wrong;
    ASSERT_FALSE(stops.isEmpty());
    EXPECT_EQ(stops.last(), composerText) << "the composer comes after the front door";
}

} // namespace
