/*
 * Checks the empty thread view along two paths: static calls that return the greeting and the hint
 * tiles as plain data, and built widgets whose labels are looked up by object name. The static
 * checks cover single rules such as the thread id and the list of connected services. The widget
 * checks cover setters that change a live view, the two-column layout and whether texts are cut
 * off. Tiles are addressed by position, 2 being the hotkey hint and 3 the connected services, so
 * reordering them breaks these tests.
 */
#include "app/Main/Thread/EmptyMainState.h"
#include "app/Main/Thread/ThreadPane.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/CutTexts.h"
#include "tests/support/WidgetTexts.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The texts of the view's labels of that name.
QStringList texts(const QWidget &view, const char *name)
{
    return test::labelTexts(view, QString::fromLatin1(name));
}

// The id is compared exactly and with case: "assistant" gets its own greeting, while "Assistant"
// falls back to the line for ordinary threads.
TEST(EmptyMainState, GreetsTheAssistantThreadOnly)
{
    struct Row
    {
        const char *id;
        const char *title;
    };
    const Row rows[] = {{"assistant", "You can ask me anything."},
                        {"Assistant", "No messages here yet."},
                        {"t1", "No messages here yet."}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(EmptyMainState::greetingFor(QString::fromLatin1(row.id)).title, QString::fromLatin1(row.title));
    }
}

// One view passes through all the setters, so state carries over: the label F13 set first is still
// the key named in the later keyTaken text. The refused and noHotkeys texts name no key.
TEST(EmptyMainState, FourHintsFollowTheHotKey)
{
    EmptyMainState view(QStringLiteral("Right Alt"), QStringLiteral("assistant"));
    view.resize(420, 700);
    view.show();
    EXPECT_EQ(texts(view, "emptyHintEyebrow"), (QStringList{"TRY SAYING", "OR TYPING", "FROM ANYWHERE", "CONNECTED"}));
    QStringList bodies = texts(view, "emptyHintBody");
    // Stops here on a wrong count, because the lines below index the list directly.
    ASSERT_EQ(bodies.size(), 4);
    EXPECT_EQ(bodies[0], QStringLiteral("\"Ask Renko to send the Q2 board deck by Friday.\""));
    // Only the quotation marks are pinned, so the wording of the typing example may change.
    EXPECT_TRUE(bodies[1].startsWith(u'"') && bodies[1].endsWith(u'"'));
    EXPECT_EQ(bodies[2], QStringLiteral("Hold Right Alt on any app to capture the context."));

    view.setAssistantKeyLabel(QStringLiteral("F13"));
    EXPECT_EQ(texts(view, "emptyHintBody")[2], QStringLiteral("Hold F13 on any app to capture the context."));
    view.setAssistantKeyReaches(KeyReach::keyTaken);
    EXPECT_EQ(texts(view, "emptyHintBody")[2],
              QStringLiteral("F13 can't reach Ondi here — pick another in Settings → Hotkeys."));
    view.setAssistantKeyReaches(KeyReach::refused);
    EXPECT_EQ(texts(view, "emptyHintBody")[2],
              QStringLiteral("Your desktop refused the hotkeys — allow Ondi in its Shortcuts settings."));
    view.setAssistantKeyReaches(KeyReach::noHotkeys);
    EXPECT_EQ(texts(view, "emptyHintBody")[2],
              QStringLiteral("Hotkeys can't reach Ondi on this desktop — use the microphone button."));
    view.setAssistantKeyReaches(KeyReach::reaches);
    view.setThreadId(QStringLiteral("t1"));
    EXPECT_EQ(texts(view, "emptyTitle"), QStringList{QStringLiteral("No messages here yet.")});

    // Narrow: still two columns, cards of a row equally high and side by side.
    const QList<QWidget *> cards = view.findChildren<QWidget *>(QStringLiteral("emptyHintCard"));
    // x() and y() are relative to the parent, so the comparisons below need the four cards to
    // share one. Cards 0 and 1 form the top row and card 2 starts the next.
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_EQ(cards[0]->height(), cards[1]->height());
    EXPECT_LT(cards[0]->x(), cards[1]->x());
    EXPECT_GT(cards[2]->y(), cards[0]->y());
}

// The "connected" tile names what is connected, not a fixed list; with nothing, where to connect.
TEST(EmptyMainState, TheConnectedTileNamesWhatIsConnected)
{
    // An unset optional means no status was read, an empty list means it was read and nothing is
    // connected; the two must give different texts. value(3) yields an empty hint if the tile is
    // absent, so the test fails on its text instead of indexing out of range.
    const auto tile = [](const std::optional<QStringList> &connected) {
        return EmptyMainState::hints(QStringLiteral("Right Alt"), KeyReach::reaches, connected).value(3).body;
    };
    EXPECT_EQ(tile(QStringList{QStringLiteral("Slack"), QStringLiteral("Linear")}),
              QStringLiteral("Slack \u00B7 Linear"));
    EXPECT_EQ(tile(QStringList{QStringLiteral("Google")}), QStringLiteral("Google"));
    EXPECT_TRUE(tile(QStringList()).startsWith(QStringLiteral("Nothing yet"))) << tile(QStringList()).toStdString();
    // Before any status is read, the tile claims nothing about what is connected.
    EXPECT_FALSE(tile(std::nullopt).contains(QStringLiteral("Nothing")));
    EXPECT_TRUE(tile(std::nullopt).contains(QStringLiteral("Integrations")));
    EmptyMainState view(QStringLiteral("Right Alt"), QStringLiteral("assistant"));
    view.show();
    // The expected text comes from connectedNow() too, so the check holds whatever is connected in
    // the test process.
    EXPECT_EQ(texts(view, "emptyHintBody").value(3), tile(EmptyMainState::connectedNow()));
}

// The greeting and the four tiles wrap in full in the empty pane, narrow or wide, with the hold hint
// or the longer line on a key that never reaches Ondi.
TEST(EmptyMainState, EveryTextShowsWhole)
{
    for (const KeyReach reach :
         {KeyReach::reaches, KeyReach::keyTaken, KeyReach::noHotkeys, KeyReach::refused, KeyReach::unassigned}) {
        const bool reaches = reach == KeyReach::reaches;
        for (const QSize size : {QSize(420, 900), QSize(900, 720), QSize(1400, 900)}) {
            // Five reach values at three sizes give 15 combinations, each with a fresh pane so
            // that no layout or text is left from the one before.
            ThreadPane pane;
            pane.setThread(test::paneThread(QStringLiteral("t")));
            pane.setMessages({});
            pane.setAssistantKeyReaches(reach);
            pane.resize(size);
            pane.show();
            // Pending layout work has to run first, or the texts would be measured against old
            // geometry.
            QApplication::processEvents();
            const EmptyMainState *view = pane.findChild<EmptyMainState *>();
            ASSERT_TRUE(view && view->isVisible());
            // Only KeyReach::reaches gives the "Hold" hint; the other four values, unassigned
            // included, must replace it.
            EXPECT_EQ(texts(*view, "emptyHintBody").value(2).startsWith(QStringLiteral("Hold ")), reaches);
            EXPECT_EQ(quillstead::test::cutTexts(*view), QStringList())
                << "at " << size.width() << (reaches ? "" : ", the key not reaching");
        }
    }
}

} // namespace
