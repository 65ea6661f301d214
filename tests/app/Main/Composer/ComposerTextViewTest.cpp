/*
 * Drives a real ComposerTextView with simulated keys, input-method events, pastes and setText
 * calls, then reads back its text, signals, height and scroll bar policy. Most tests share one
 * shown view with height bounds of 22 and 140, and two spies that record its submits and edits.
 * Height reports arrive on a later event turn, so a test runs the event loop through
 * settledHeight() before it trusts measuredHeight(). naturalHeight() and the scroll bar policy are
 * read directly. Two tests build views of their own, because the maximum height and the focus
 * choice are constructor arguments.
 */
#include "app/Main/Composer/ComposerTextView.h"

#include "tests/support/TempFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// The view is built without auto focus; keys still reach it because QTest sends them to the widget
// it is given.
class ComposerTextViewTest : public ::testing::Test
{
protected:
    ComposerTextViewTest()
        : view(22, 140, false)
        , submits(&view, &ComposerTextView::submitted)
        , edits(&view, &ComposerTextView::textEdited)
    {
        // The width of 300 decides where typed words wrap. One event turn after show() lets the
        // first layout and its queued report pass before a test starts counting.
        view.resize(300, 22);
        view.show();
        QCoreApplication::processEvents();
    }

    // Lets the queued height report arrive.
    qreal settledHeight()
    {
        // The first pass delivers the report that an edit queued; the second picks up events
        // posted while the first ran.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return view.measuredHeight();
    }

    // Sends one input-method event synchronously. A non-empty preedit starts or updates a
    // composition, while compose({}, {}) ends it and leaves no text behind. The commit string is
    // set only when there is something to commit.
    void compose(const QString &preedit, const QString &commit = {})
    {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QCoreApplication::sendEvent(&view, &event);
    }

    // Declared before the spies because members are initialised in this order, and both spies
    // connect to the view in the constructor.
    ComposerTextView view;
    QSignalSpy submits;
    QSignalSpy edits;
};

TEST_F(ComposerTextViewTest, ReturnSubmitsAndShiftReturnBreaksTheLine)
{
    struct Row
    {
        const char *name;
        QString text;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool composing;
        int expectedSubmits;
        QString expectedText;
    };
    const std::vector<Row> rows{
        {"Return submits and inserts nothing", "hello", Qt::Key_Return, Qt::NoModifier, false, 1, "hello"},
        {"Return submits an empty text too", "", Qt::Key_Return, Qt::NoModifier, false, 1, ""},
        {"Enter on the keypad submits", "hi", Qt::Key_Enter, Qt::KeypadModifier, false, 1, "hi"},
        {"Shift+Return breaks the line", "hi", Qt::Key_Return, Qt::ShiftModifier, false, 0, "hi\n"},
        {"another modifier still submits", "hi", Qt::Key_Return, Qt::ControlModifier, false, 1, "hi"},
        {"Alt+Enter still submits", "hi", Qt::Key_Enter, Qt::AltModifier, false, 1, "hi"},
        {"nothing while the input method composes", "hi", Qt::Key_Return, Qt::NoModifier, true, 0, "hi"},
        {"nor a line break while composing", "hi", Qt::Key_Return, Qt::ShiftModifier, true, 0, "hi"},
    };
    for (const Row &row : rows) {
        view.setText(row.text);
        // Puts the cursor behind the text, so a line break gives "hi\n" and not "\nhi".
        view.moveCursor(QTextCursor::End);
        if (row.composing)
            compose(QStringLiteral("ni"));
        // Cleared after the set-up, so the count covers this row's key press alone.
        submits.clear();
        QTest::keyClick(&view, row.key, row.modifiers);
        // The composition must end before the checks: preedit text is not part of the document,
        // and the next row has to start from a view that isn't composing.
        if (row.composing)
            compose({}, {}); // the composition ends without a commit
        EXPECT_EQ(submits.count(), row.expectedSubmits) << row.name;
        EXPECT_EQ(view.text(), row.expectedText) << row.name;
        EXPECT_FALSE(view.isComposing()) << row.name;
    }
}

TEST_F(ComposerTextViewTest, TheHeightGrowsByALinePerLineBetweenItsBounds)
{
    EXPECT_EQ(settledHeight(), 22) << "one short line stays at the minimum";
    view.setText(QStringLiteral("one\ntwo"));
    const qreal twoLines = settledHeight();
    view.setText(QStringLiteral("one\ntwo\nthree"));
    const qreal threeLines = settledHeight();
    // Takes one line's height as the difference of two heights that both lie between the bounds,
    // so no font size is assumed. Had both been clamped to the same bound, the difference would be
    // 0 and the next check would fail.
    const qreal line = threeLines - twoLines;
    EXPECT_GT(line, 10);
    EXPECT_EQ(view.naturalHeight(), threeLines) << "between the bounds the report is the content height";
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    view.setText(QStringLiteral("one\ntwo"));
    EXPECT_EQ(settledHeight(), twoLines) << "deleting a line shrinks it again";

    // Thirty breaks make 31 lines; at more than 10 points each, that is over 310 and well past the
    // maximum of 140.
    view.setText(QString(QStringLiteral("line\n")).repeated(30));
    EXPECT_EQ(settledHeight(), 140) << "never above the maximum";
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << "it scrolls inside";

    view.setText({});
    EXPECT_EQ(settledHeight(), 22) << "never below the minimum";
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ComposerTextViewTest, TypingMeasuresOnlyWhenTheLinesChangeAndTheHeightStillFollows)
{
    QTest::keyClicks(&view, QStringLiteral("a"));
    const qreal oneLine = settledHeight();
    // Taken after the first letter has settled, so later keys are compared with a view that
    // already knows its one-line height.
    const int measured = view.measurements();
    QTest::keyClicks(&view, QStringLiteral("bcd"));
    EXPECT_EQ(view.measurements(), measured) << "keys on the same line measure nothing";

    // Types until the layout itself reports a second line, which keeps the test independent of the
    // font's width.
    while (view.document()->lineCount() < 2)
        QTest::keyClicks(&view, QStringLiteral("word "));
    EXPECT_GT(view.measurements(), measured) << "the wrap to a second line is measured";
    const qreal wrapped = settledHeight();
    EXPECT_GT(wrapped, oneLine);

    QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
    const qreal broken = settledHeight();
    EXPECT_GT(broken, wrapped) << "a line break is a new line";
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(settledHeight(), wrapped) << "and removing it shrinks back";
}

TEST_F(ComposerTextViewTest, TheScrollBarShowsOnlyMoreThanHalfAPointAboveTheMaximum)
{
    view.setText(QStringLiteral("a"));
    // The content height before clamping, which the rows turn into maxima. If it were 18, the
    // maxima would be 18, 17.5 and 17.4, and only the last leaves more than half a point over.
    const qreal oneLine = view.naturalHeight();
    struct Row
    {
        const char *name;
        qreal maximum;
        Qt::ScrollBarPolicy expected;
    };
    const std::vector<Row> rows{
        {"content at the maximum", oneLine, Qt::ScrollBarAlwaysOff},
        {"half a point over", oneLine - 0.5, Qt::ScrollBarAlwaysOff},
        {"just more than half a point over", oneLine - 0.6, Qt::ScrollBarAlwaysOn},
    };
    for (const Row &row : rows) {
        // A minimum of 1 stays below each row's maximum, so the lower bound plays no part.
        ComposerTextView bounded(1, row.maximum, false);
        bounded.resize(300, 22);
        bounded.show();
        bounded.setText(QStringLiteral("a"));
        // No event turn runs after setText, so the policy must already be right when the edit
        // returns.
        EXPECT_EQ(bounded.verticalScrollBarPolicy(), row.expected) << row.name;
    }
}

TEST_F(ComposerTextViewTest, TheHeightIsReportedOnTheNextTurnAndOnlyWhenItChangesByMoreThanHalfAPoint)
{
    QSignalSpy reports(&view, &ComposerTextView::measuredHeightChanged);
    view.setText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(reports.count(), 0) << "not inside the edit";
    settledHeight();
    EXPECT_EQ(reports.count(), 1);
    // The extra character changes the text but adds no line, so the height stays and the count
    // must remain 1.
    view.setText(QStringLiteral("one\ntwo\nthree!"));
    settledHeight();
    EXPECT_EQ(reports.count(), 1) << "same height, no report";
}

TEST_F(ComposerTextViewTest, OutsideTextReplacesTheStringAndTypingIsNotWrittenBack)
{
    QTest::keyClicks(&view, QStringLiteral("ab"));
    // One signal for each key, each carrying the whole text so far: "a", then "ab".
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(edits.last().first().toString(), QStringLiteral("ab"));

    edits.clear();
    // Setting the text the view already holds must not raise an edit, or a two-way binding would
    // feed itself.
    view.setText(QStringLiteral("ab")); // the binding echoes the typed text
    view.setText(QStringLiteral("set from outside"));
    EXPECT_EQ(view.text(), QStringLiteral("set from outside"));
    EXPECT_EQ(edits.count(), 0) << "a change from outside is no edit";
    view.setText({}); // the send clears the composer
    EXPECT_TRUE(view.text().isEmpty());
}

TEST_F(ComposerTextViewTest, PastesGoToTheHandlerFirst)
{
    struct Row
    {
        const char *name;
        bool handlerTakes;
        QString expectedText;
    };
    const std::vector<Row> rows{
        {"taken: nothing inserted", true, ""},
        {"declined: plain text without formatting", false, "bold words"},
    };
    for (const Row &row : rows) {
        int offered = 0;
        // Each row installs its own handler, because the lambda refers to that row's counter and
        // answer. Returning true means the paste was taken and the view inserts nothing.
        view.setPasteHandler([&](const QMimeData &) {
            ++offered;
            return row.handlerTakes;
        });
        view.setText({});
        auto *clipboard = new QMimeData; // owned by the clipboard
        // Offers both formats, so a declined paste has to choose the plain text even though HTML
        // is there.
        clipboard->setHtml(QStringLiteral("<b>bold</b> words"));
        clipboard->setText(QStringLiteral("bold words"));
        QApplication::clipboard()->setMimeData(clipboard);
        view.paste();
        EXPECT_EQ(offered, 1) << row.name;
        EXPECT_EQ(view.text(), row.expectedText) << row.name;
        // Bold text would appear as this weight in the exported HTML, which text() alone cannot
        // show.
        EXPECT_FALSE(view.document()->toHtml().contains(QStringLiteral("font-weight:700"))) << row.name;
    }
}

TEST(ComposerTextViewFocusTest, TakesTheFocusOnAppearanceOnlyWhenAsked)
{
    for (const bool autoFocus : {true, false}) {
        QWidget window;
        auto *other = new QPlainTextEdit(&window);
        auto *view = new ComposerTextView(22, 140, autoFocus, &window);
        view->move(0, 100);
        window.show();
        window.activateWindow();
        // The other field takes the focus after the window is shown, so the view can only hold it
        // at the end by claiming it during the event turns below.
        other->setFocus();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Asks the window for its own focus child, which doesn't depend on the platform activating
        // the window. Comparing with autoFocus checks both directions: the view has the focus when
        // asked, and lacks it otherwise.
        EXPECT_EQ(window.focusWidget() == view, autoFocus) << (autoFocus ? "auto focus" : "no auto focus");
    }
}

} // namespace
} // namespace quillstead
