/*
 * Checks the text widgets of a thread from the inside out: how one text view measures and caches
 * its layout, opens its links and presents itself to a keyboard or a screen reader, then how a
 * drag selects across several views, and last how Markdown becomes blocks of such views. Markdown
 * goes through one helper or through setContent, and the tests read back sizes, points, fonts or
 * child widgets found by object name. The measuring cache, the selection controller and the
 * installed link opener are shared by the whole process, so a test clears or overrides the one it
 * relies on. Tests that point at a word need the view sized first, since the point comes from its
 * laid-out lines.
 */
#include "app/Main/Thread/MarkdownMessageView.h"
#include "app/Main/Thread/SelfSizingTextView.h"
#include "app/Main/Thread/TranscriptSelection.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/app/Main/Thread/RecordingOpener.h"
#include "tests/support/ActiveWindow.h"
#include "tests/support/QtPrinters.h"
#include "ui/DesignTokens.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Parses the Markdown into what a view's apply takes. The point size is set outright so that a
// test does not hang on the default font's size; text is black and links are blue.
LinkifiedTextContent content(const QString &markdown, int pointSize = 13)
{
    QFont font;
    font.setPointSize(pointSize);
    return LinkifiedTextContent{MarkdownInline::attributed(markdown), font, Qt::black, Qt::blue};
}

// The reported width is the proposed one rounded to the nearest half, ties going up, and never
// under 1. So 300.24 doubles to 600.48 and gives 300, 300.25 doubles to 600.5 and gives 300.5, and
// both 0 and -12 give 1.
TEST(SelfSizingTextView, ProposedWidthsRoundToHalfPoints)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("Some words that wrap at narrow widths")));
    const std::pair<qreal, qreal> cases[] = {
        {300.26, 300.5}, {300.24, 300.0}, {300.25, 300.5}, {0, 1}, {-12, 1}, {99.75, 100},
    };
    for (const auto &[proposed, reported] : cases)
        EXPECT_DOUBLE_EQ(view.measuredSize(proposed).width(), reported) << proposed;
    // No proposed width asks for the unwrapped size. It has to be the text's own width, neither
    // the floor of 1 nor the huge width that stands for having no limit.
    const QSizeF natural = view.measuredSize(std::nullopt);
    EXPECT_GT(natural.width(), 1);
    EXPECT_LT(natural.width(), SelfSizingTextView::unlimitedWidth);
    EXPECT_GT(view.measuredSize(40).height(), natural.height()) << "a narrow width wraps into more lines";
}

// Before any apply there is no text to measure, so the answer is an empty size and not the minimum
// width of 1, and no width is remembered for it.
TEST(SelfSizingTextView, WithoutContentMeasuresNothingAndStoresNothing)
{
    SelfSizingTextView view;
    EXPECT_EQ(view.measuredSize(200), QSizeF(0, 0));
    EXPECT_EQ(view.widthCacheSize(), 0);
}

// A full cache is emptied whole when a new width comes, and the new entry is then the only one.
// Filling up to the cap must not flush, and neither must asking again for a width it holds.
TEST(SelfSizingTextView, CachesFlushWholeAtTheirCaps)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("cached")));
    // Whole numbers stay apart after the rounding to halves, so each turn adds one entry.
    for (int i = 0; i < SelfSizingTextView::widthCacheCapacity; ++i)
        view.measuredSize(100 + i);
    EXPECT_EQ(view.widthCacheSize(), SelfSizingTextView::widthCacheCapacity);
    view.measuredSize(100);
    EXPECT_EQ(view.widthCacheSize(), SelfSizingTextView::widthCacheCapacity) << "a known width is a hit";
    // Counts as a new width only while the capacity is at most 400, because the loop above filled
    // 100 up to 99 + capacity.
    view.measuredSize(500);
    EXPECT_EQ(view.widthCacheSize(), 1);

    // This second cache is static and holds what earlier tests measured, so it is emptied before
    // its entries are counted.
    TextMeasurer::clearCache();
    const LinkifiedTextContent shared = content(QStringLiteral("x"));
    // Steps of a half from 10 upwards give distinct widths; the width 1 asked for afterwards lies
    // below them all and is therefore new.
    for (int i = 0; i < TextMeasurer::capacity; ++i)
        TextMeasurer::size(shared, 10 + i * 0.5);
    EXPECT_EQ(TextMeasurer::cacheSize(), TextMeasurer::capacity);
    TextMeasurer::size(shared, 1);
    EXPECT_EQ(TextMeasurer::cacheSize(), 1);
}

TEST(SelfSizingTextView, HeightForWidthFollowsTheMeasurement)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("one two three four five six seven eight nine ten")));
    // Layouts work in whole pixels, so the height is rounded up: rounding down could cut the
    // bottom of the last line.
    EXPECT_EQ(view.heightForWidth(60), int(std::ceil(view.measuredSize(60).height())));
    EXPECT_TRUE(view.hasHeightForWidth());
}

// A probe of the height at a width lays the whole text out: each width once, and drawing and
// pointing at the width last laid out lay out nothing more.
TEST(SelfSizingTextView, EachWidthLaysTheTextOutOnceWhateverAsksForIt)
{
    // Starts from an empty shared cache, as a width measured by another test would be a hit and
    // the count of layouts would come out too low.
    TextMeasurer::clearCache();
    const LinkifiedTextContent words
        = content(QStringLiteral("one two three four five six seven eight ").repeated(200));
    SelfSizingTextView view;
    view.apply(words);
    const qint64 before = TextMeasurer::laidOutCharacters();
    // The counter adds up characters over the whole process, so the difference from the start is
    // divided by the length of the text. With some 8000 characters, three layouts add some 24000.
    // The division is whole and drops anything short of a full layout.
    const auto layouts = [&] { return (TextMeasurer::laidOutCharacters() - before) / view.textLength(); };
    // Three different questions and one repeat: the unwrapped size, 300, 400, and 300 again, which
    // is answered from the cache. The document itself is therefore left laid out at 400, which the
    // drawing below counts on.
    view.sizeHint();
    view.heightForWidth(300);
    view.heightForWidth(400);
    view.heightForWidth(300);
    EXPECT_EQ(layouts(), 3) << "unwrapped, 300 and 400";

    QImage canvas(400, 4000, QImage::Format_ARGB32_Premultiplied);
    view.resize(400, view.heightForWidth(400));
    view.render(&canvas);
    view.characterAt(QPointF(10, 10));
    view.linkAt(QPointF(10, 10));
    view.minimumSizeHint();
    EXPECT_EQ(layouts(), 3) << "drawn and pointed at where it was last laid out";
    // The height at 300 is still a hit, but a cached size holds no lines: the document is laid out
    // at 400 and has to be laid out again before it can be drawn at 300.
    view.resize(300, view.heightForWidth(300));
    view.render(&canvas);
    EXPECT_EQ(layouts(), 4) << "drawn at a width measured earlier";

    SelfSizingTextView same;
    same.apply(words);
    same.heightForWidth(300);
    same.sizeHint();
    EXPECT_EQ(layouts(), 4) << "another view of the same text measures from the shared cache";
}

// The centre of the first character of `word` in the view.
QPoint pointOf(SelfSizingTextView &view, const QString &word)
{
    // The first occurrence counts, so a word must be in the text and must not appear earlier
    // inside another one. The view needs its final width by now, or the point belongs to other
    // line breaks.
    const int at = int(view.plainText().indexOf(word));
    view.document()->documentLayout()->documentSize(); // lays the document out
    QTextCursor cursor(view.document());
    cursor.setPosition(at);
    const QTextBlock block = cursor.block();
    const QTextLine line = block.layout()->lineForTextPosition(at - block.position());
    // Qt gives an invalid line for a block that has no layout. Failing here names the word, where
    // a point made from such a line would only make a later check fail oddly.
    if (!line.isValid()) {
        ADD_FAILURE() << "no laid-out line for " << word.toStdString();
        return QPoint();
    }
    // Two points right of the character's left edge: enough to hit this character and not the one
    // before, and little enough that a drag ending here puts the caret in front of it.
    const qreal x = line.cursorToX(at - block.position()) + 2;
    // The line's y counts from its block and the block's from the document, so both are added;
    // half the line's height then keeps the point off the neighbouring lines.
    return QPointF(x, block.layout()->position().y() + line.y() + line.height() / 2).toPoint();
}

TEST(SelfSizingTextView, OnlyWebLinksOpen)
{
    // Declared before the override that points to it, so that it is destroyed after the override
    // is.
    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("[web](https://a.test/x) [plain](http://b.test) [script](javascript:alert(1)) "
                                      "[file](file:///etc/passwd) [mail](mailto:a@b.test)")));
    view.resize(900, 100);
    for (const char *word : {"web", "plain", "script", "file", "mail"}) {
        const QPoint at = pointOf(view, QLatin1String(word));
        // All five are links as far as the text goes, whatever their scheme. The choice of what
        // opens is made at the click, so an empty link here would let the test pass for the wrong
        // reason.
        ASSERT_FALSE(view.linkAt(at).isEmpty()) << word;
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    }
    // Compares the whole list, so that an opened script, file or mail link fails just as a missing
    // web link does.
    EXPECT_EQ(opener.opened,
              (QList<QUrl>{QUrl(QStringLiteral("https://a.test/x")), QUrl(QStringLiteral("http://b.test"))}));
}

// Link ranges have to count UTF-16 units, as Qt's text positions do. The emoji is one sign on
// screen but 5 units, so "here" starts at 5 + 1 + 4 + 1 = 11; counted in visible signs the link
// would cover 7 to 10 and miss the word.
TEST(SelfSizingTextView, EmojiBeforeALinkKeepsItsRange)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("\U0001F469\u200D\U0001F4BB caf\u00e9 [here](https://a.test) after")));
    view.resize(600, 60);
    EXPECT_EQ(view.linkAt(pointOf(view, QStringLiteral("here"))), QUrl(QStringLiteral("https://a.test")));
    EXPECT_TRUE(view.linkAt(pointOf(view, QStringLiteral("after"))).isEmpty());
}

TEST(SelfSizingTextView, CopyMessageComesFirstInTheMenu)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("text")));
    // The menu is built and handed over without being shown, so its actions can be read and
    // triggered with no event loop waiting on it.
    std::unique_ptr<QMenu> plain = view.makeContextMenu();
    EXPECT_NE(plain->actions().first()->text(), QStringLiteral("Copy message"));

    int copies = 0;
    view.setCopyMessageAction([&copies] { ++copies; });
    std::unique_ptr<QMenu> menu = view.makeContextMenu();
    // Stops the test before the two indexed reads below could run past the end of the list.
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Copy message"));
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    menu->actions().at(0)->trigger();
    EXPECT_EQ(copies, 1);
}

TEST(SelfSizingTextView, IsReadAsStaticText)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("**Read** me")));
    // Qt's accessibility cache owns the interface, so the test does not delete it. The name it
    // gives is the text as drawn, without the Markdown signs.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Read me"));
}

// A reply between two other controls, as the thread holds it: Tab walks its links in reading order,
// each read as a link of its words by a node that is a link for its whole life (a screen reader keeps the
// role it first read: a text that turned into a link as it was reached was still said as a label), and
// Return opens the one reached the way a click does.
TEST(MarkdownMessageView, TabReachesEachLinkOfAReplyAndReturnOpensIt)
{
    test::RecordingOpener opener;
    SharedInstance<ExternalOpener>::ScopedOverride installed(&opener);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    auto *reply = new MarkdownMessageView(&window);
    // Two paragraphs make more than one text view, so Tab has to pass from the links of one view
    // to those of the next. The script link is a stop as well, although it will not open.
    reply->setContent(
        QStringLiteral("More in [the quarterly plan](https://a.test/plan).\n\nOr [a script](javascript:x) "
                       "and **[the notes](https://a.test/notes)**."),
        QFont(), Qt::black, Qt::blue);
    // Made once the reply has its content: Qt's default tab order follows the order in which
    // widgets join the window, and this button has to come after the link stops.
    auto *after = new QPushButton(QStringLiteral("After"), &window);
    column->addWidget(before);
    column->addWidget(reply);
    column->addWidget(after);
    window.resize(600, 300);
    // Qt has a focus widget only while one of the application's windows is active; without this
    // the key clicks below would have no widget to go to.
    ASSERT_TRUE(test::showActive(window));
    before->setFocus(Qt::TabFocusReason);

    const QList<SelfSizingTextView *> texts = reply->findChildren<SelfSizingTextView *>();
    // Gives the words a screen reader would say for the focused link, an empty string when focus
    // is on no link, or a bracketed note of what is wrong. The note then shows up in the failed
    // comparison, so each step needs only one check.
    const auto reached = [&] {
        QWidget *focus = QApplication::focusWidget();
        const auto holder = std::find_if(texts.cbegin(), texts.cend(), [focus](const SelfSizingTextView *text) {
            return text->linkStops().contains(focus);
        });
        if (holder == texts.cend() || (*holder)->currentLink() < 0)
            return QString();
        // Both rectangles are in their parents' coordinates, so the comparison takes the stop to
        // be a sibling of its text and not a child of it.
        if (!(*holder)->geometry().contains(focus->geometry().center()))
            return QStringLiteral("(the stop is not over its text)");
        // Asks every text and not just the one holding the link, so a role that changed anywhere
        // in the reply is noticed at each step.
        for (SelfSizingTextView *text : texts) {
            if (QAccessible::queryAccessibleInterface(text)->role() != QAccessible::StaticText)
                return QStringLiteral("(a text changed its role)");
        }
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focus);
        if (!accessible || accessible->role() != QAccessible::Link || !accessible->state().focused)
            return QStringLiteral("(not read as a focused link)");
        return accessible->text(QAccessible::Name);
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(reached(), QStringLiteral("the quarterly plan"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://a.test/plan"))});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(reached(), QStringLiteral("a script"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opener.opened.size(), 1) << "only web links leave the application, as with a click";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(reached(), QStringLiteral("the notes"));
    // The keypad's Enter is a key of its own in Qt, so it is tried here beside Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(opener.opened.value(1), QUrl(QStringLiteral("https://a.test/notes")));

    // The last link hands focus on to the next control, so a reply cannot trap the keyboard. Going
    // back enters the reply from its far end.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(reached(), QStringLiteral("the notes")) << "Shift+Tab comes back to the last link";
}

// The stops follow the content: each apply leaves as many as the new text has links, here none,
// one and none again. One left behind would be a Tab stop with nothing to open.
TEST(SelfSizingTextView, ATextWithoutLinksTakesNoTabStop)
{
    SelfSizingTextView view;
    view.apply(content(QStringLiteral("Plain words")));
    EXPECT_FALSE(view.focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(view.linkStops().isEmpty());
    view.apply(content(QStringLiteral("A [link](https://a.test)")));
    EXPECT_FALSE(view.focusPolicy() & Qt::TabFocus) << "the link is the stop, not the text";
    ASSERT_EQ(view.linkStops().size(), 1);
    EXPECT_TRUE(view.linkStops().first()->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(view.links(), QList<QUrl>{QUrl(QStringLiteral("https://a.test"))});
    view.apply(content(QStringLiteral("No link any more")));
    EXPECT_TRUE(view.linkStops().isEmpty());
}

// Three messages in a scrolling pane, 20 points apart; the second has two paragraphs 4 apart and the
// third a row of two table cells side by side.
class Transcript : public ::testing::Test
{
protected:
    QScrollArea area;
    // Has no owner until SetUp hands it to the scroll area, which deletes it, and the text views
    // in it, when the fixture goes.
    QWidget *document = new QWidget;
    SelfSizingTextView *a;
    SelfSizingTextView *b1;
    SelfSizingTextView *b2;
    SelfSizingTextView *c1;
    SelfSizingTextView *c2;
    // One controller serves the whole process, so a selection left by one test would still be
    // there in the next.
    TranscriptSelectionController &selection = TranscriptSelectionController::shared();

    SelfSizingTextView *add(QLayout *layout, const QString &text)
    {
        // Made without a parent; the document becomes its parent when the layout holding it is
        // attached there, which for the nested layouts happens at addLayout.
        auto *view = new SelfSizingTextView;
        view->apply(content(text));
        layout->addWidget(view);
        return view;
    }

    void SetUp() override
    {
        auto *column = new QVBoxLayout(document);
        column->setSpacing(20);
        a = add(column, QStringLiteral("alpha message"));
        auto *second = new QVBoxLayout;
        second->setSpacing(4);
        b1 = add(second, QStringLiteral("bravo one"));
        b2 = add(second, QStringLiteral("bravo two"));
        column->addLayout(second);
        auto *row = new QHBoxLayout;
        c1 = add(row, QStringLiteral("charlie left"));
        c2 = add(row, QStringLiteral("charlie right"));
        column->addLayout(row);
        column->addStretch(1);
        area.setWidget(document);
        area.setWidgetResizable(true);
        area.resize(500, 600);
        // Showing the area and running the events gives the views their places. Before that,
        // points mapped to the document would not tell the views apart.
        area.show();
        QApplication::processEvents();
    }
    // Runs while the views still exist: the fixture's members, and the views with them, are
    // destroyed only after TearDown.
    void TearDown() override { selection.clear(); }

    // A drag begins at a point in its view's own coordinates but goes on in the document's, since
    // the pointer may be over any view or none; this maps a word's point for the second kind.
    QPointF docPoint(SelfSizingTextView *view, const QString &word) const
    {
        return view->mapTo(document, QPointF(pointOf(*view, word)));
    }
    // Two points under the view's bottom edge, which lies in the gap even where that is only 4
    // high.
    QPointF below(SelfSizingTextView *view) const { return view->mapTo(document, QPointF(10, view->height() + 2)); }
};

TEST_F(Transcript, ADragAcrossThreeMessagesSelectsTailMiddleAndHead)
{
    selection.beginDrag(a, pointOf(*a, QStringLiteral("message")));
    selection.continueDrag(docPoint(c1, QStringLiteral("left")));
    selection.endDrag(a);
    // The distance between views decides the separator: 20 apart gives a blank line, 4 apart a
    // single line break. The drag ends at the first letter of "left", so "charlie " with its space
    // is in and "left" is out.
    EXPECT_EQ(selection.selectedText(), QStringLiteral("message\n\nbravo one\nbravo two\n\ncharlie "));

    // Back above the anchor: from the pointer to the anchor.
    selection.beginDrag(b2, pointOf(*b2, QStringLiteral("two")));
    // The pointer is now above the anchor, yet the text comes out in reading order. The anchor
    // stands before "two", so that word is left out.
    selection.continueDrag(docPoint(a, QStringLiteral("message")));
    EXPECT_EQ(selection.selectedText(), QStringLiteral("message\n\nbravo one\nbravo "));
}

TEST_F(Transcript, GapsAndTheTopEndTheSelectionAtAViewEdge)
{
    selection.beginDrag(b1, pointOf(*b1, QStringLiteral("one")));
    selection.continueDrag(below(b2));
    EXPECT_EQ(selection.selectedText(), QStringLiteral("one\nbravo two")) << "a gap ends at the end of the view above";
    // A negative y lies above every view, so the selection runs from the very first character to
    // the anchor, which still stands before "one".
    selection.continueDrag(QPointF(10, -50));
    EXPECT_EQ(selection.selectedText(), QStringLiteral("alpha message\n\nbravo ")) << "above all starts at the first";
}

TEST_F(Transcript, SideBySideCellsCopyWithATab)
{
    // From the left edge of one cell to the far corner of the other takes both whole. They lie
    // side by side, so a tab joins them and a pasted row keeps its columns.
    selection.beginDrag(c1, QPointF(0, 2));
    selection.continueDrag(c2->mapTo(document, QPointF(c2->width() - 1, c2->height() - 1)));
    selection.endDrag(c1);
    EXPECT_EQ(selection.selectedText(), QStringLiteral("charlie left\tcharlie right"));
    selection.copySelection(QApplication::clipboard());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("charlie left\tcharlie right"));
}

TEST_F(Transcript, SelectAllTakesEveryViewAndNewContentClearsIt)
{
    // The view passed in only says which transcript is meant; the selection covers the views
    // before it as well as those after it.
    selection.selectAll(b1);
    EXPECT_EQ(selection.selectedText(),
              QStringLiteral("alpha message\n\nbravo one\nbravo two\n\ncharlie left\tcharlie right"));
    EXPECT_TRUE(selection.takesPartInSelection(c2));
    b2->apply(b2->appliedContent().value()); // equal content keeps it
    EXPECT_TRUE(selection.hasSelection());
    // The selected ranges are positions in the old text, so new text drops the selection. Equal
    // content must not, or each repeated publish of a thread would take away what the reader has
    // selected.
    b2->apply(content(QStringLiteral("bravo two, streamed further")));
    EXPECT_FALSE(selection.hasSelection());
}

TEST_F(Transcript, AClickWithoutDragSelectsNothingAndAClickElsewhereClears)
{
    // A press sets an anchor, but without a move there is no range, so a plain click must not
    // count as a selection.
    QTest::mouseClick(a, Qt::LeftButton, {}, pointOf(*a, QStringLiteral("message")));
    EXPECT_FALSE(selection.hasSelection());

    selection.selectAll(a);
    ASSERT_TRUE(selection.hasSelection());
    // A window of its own outside the scroll area, so the click reaches none of the transcript's
    // views and the selection still has to hear of it.
    QLabel elsewhere(QStringLiteral("elsewhere"));
    elsewhere.show();
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(selection.hasSelection());
}

TEST_F(Transcript, ADragWithTheMouseAndShiftClickExtend)
{
    const QPoint start = pointOf(*b1, QStringLiteral("one"));
    QTest::mousePress(b1, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(pointOf(*b2, QStringLiteral("two"))),
                     b2->mapToGlobal(QPointF(pointOf(*b2, QStringLiteral("two")))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // The drag's moves reach the view that was pressed, in its own coordinates.
    const QPointF inB1 = b1->mapFrom(document, docPoint(b2, QStringLiteral("two")));
    // Sent straight to the pressed view with a point outside its rectangle, as Qt delivers moves
    // while a button is held. A move names no button of its own; the left one stands among those
    // held down, which marks it as a drag.
    QMouseEvent drag(QEvent::MouseMove, inB1, b1->mapToGlobal(inB1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b1, &drag);
    QTest::mouseRelease(b1, Qt::LeftButton, {}, inB1.toPoint());
    EXPECT_EQ(selection.selectedText(), QStringLiteral("one\nbravo "));

    QTest::mouseClick(a, Qt::LeftButton, Qt::ShiftModifier, pointOf(*a, QStringLiteral("message")));
    EXPECT_TRUE(selection.hasSelection()) << "a shift-click outside the selection's views still goes to the filter";
    Q_UNUSED(move);
}

TEST_F(Transcript, ADoubleClickSelectsAWordInItsViewOnly)
{
    QTest::mouseDClick(b2, Qt::LeftButton, {}, pointOf(*b2, QStringLiteral("two")));
    EXPECT_EQ(selection.selectedText(), QStringLiteral("two"));
    // The word is selected through the same shared controller, so the other views are checked for
    // having no part in it.
    EXPECT_FALSE(selection.rangeOf(a).second);
}

TEST(MarkdownMessageView, DrawsEachBlockKind)
{
    MarkdownMessageView view;
    QFont body;
    body.setPointSize(13);
    view.setContent(
        QStringLiteral("# Big\n\n##### Small\n\n3. three\n7. seven\n\n```\n*raw*\n```\n\n```\n```\n\n> quoted\n\n"
                       "| a | b |\n|---|--:|\n| 1 |\n\n---\n\nsee https://x.test"),
        body, Qt::black, Qt::blue);
    QStringList markers;
    for (const QLabel *label : view.findChildren<QLabel *>(QStringLiteral("listMarker")))
        markers.append(label->text());
    // Only the first number is taken from the text: the second item is written as 7 but shows 4.
    EXPECT_EQ(markers, (QStringList{QStringLiteral("3."), QStringLiteral("4.")}))
        << "a numbered list counts from its first number";

    // Fonts are read from the content that was applied, so no drawing is needed. The heading must
    // exist, as the lookup is followed without a check.
    const auto headingFont = [&](int level) {
        return view.findChild<QWidget *>(QStringLiteral("markdownHeading%1").arg(level))
            ->findChild<SelfSizingTextView *>()
            ->appliedContent()
            ->font;
    };
    // A first-level heading stands 8 points over the body, so 21 over 13. The fifth level has the
    // body's size and is told apart by its weight alone.
    EXPECT_EQ(headingFont(1).pointSizeF(), body.pointSizeF() + 8);
    EXPECT_EQ(headingFont(5).pointSizeF(), body.pointSizeF());
    EXPECT_EQ(headingFont(5).weight(), QFont::Bold);

    const QList<QWidget *> codes = view.findChildren<QWidget *>(QStringLiteral("markdownCode"));
    ASSERT_EQ(codes.size(), 2);
    // The stars stay, because inline markup is not read inside a code block. A block with nothing
    // in it holds a single space in place of an empty text.
    EXPECT_EQ(codes[0]->findChild<SelfSizingTextView *>()->plainText(), QStringLiteral("*raw*"));
    EXPECT_EQ(codes[1]->findChild<SelfSizingTextView *>()->plainText(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(codes[0]->findChild<SelfSizingTextView *>()->appliedContent()->font.pointSizeF(),
                     body.pointSizeF() - AppFont::qtPointSize(1))
        << "code is one point under the body";

    auto *table = view.findChild<MarkdownTableView *>();
    ASSERT_NE(table, nullptr);
    // Body rows count from 0 and the header is row -1. The body row has one cell where the header
    // has two, so the second is filled with a space.
    EXPECT_EQ(table->cell(0, 0)->plainText(), QStringLiteral("1"));
    EXPECT_EQ(table->cell(0, 1)->plainText(), QStringLiteral(" ")) << "a short row shows an empty cell";
    EXPECT_EQ(table->cell(-1, 0)->appliedContent()->font.weight(), QFont::Bold);
    EXPECT_EQ(table->maximumWidth(), MarkdownTableView::maxWidth);
    EXPECT_NE(view.findChild<QWidget *>(QStringLiteral("markdownRule")), nullptr);
    EXPECT_NE(view.findChild<QWidget *>(QStringLiteral("markdownQuote")), nullptr);

    const QList<SelfSizingTextView *> texts = view.findChildren<SelfSizingTextView *>();
    const auto last = std::find_if(texts.begin(), texts.end(),
                                   [](SelfSizingTextView *t) { return t->plainText().startsWith(u"see "); });
    ASSERT_NE(last, texts.end());
    // The bare address became a link without link markup, and it is the last run because it ends
    // the paragraph.
    EXPECT_EQ((*last)->appliedContent()->text.runs.last().link, QUrl(QStringLiteral("https://x.test")));
}

// How inline markup is drawn: the character format over a piece of the run. Code and
// strikethrough runs keep the base font, unstyled.
struct InlineCase
{
    const char *name;
    const char *markdown;
    // Looked up in the drawn text, where the markup is gone, and its first occurrence is the one
    // checked.
    const char *piece;
    bool italic;
    bool bold;
    bool link;
    bool code = false;   // the mono face, a step smaller, on a soft ground
    bool struck = false; // a line through it: the words are withdrawn, not said
};

TEST(SelfSizingTextView, DrawsEachInlineStyle)
{
    // The flags left out of a row are false and are checked too, so a style that spills over is
    // caught: "new" after "~~old~~" must not be struck. Styles also add up, as code inside strong
    // is both bold and in the mono face.
    const std::vector<InlineCase> cases{
        {"plain text", "see `notes.md` now", "see", false, false, false},
        {"a code span", "see `notes.md` now", "notes.md", false, false, false, true},
        {"strikethrough", "~~old~~ new", "old", false, false, false, false, true},
        {"the text after a strikethrough", "~~old~~ new", "new", false, false, false},
        {"emphasis", "*soft*", "soft", true, false, false},
        {"strong", "**firm**", "firm", false, true, false},
        {"emphasis and strong", "***both***", "both", true, true, false},
        {"code inside strong", "**run `make`**", "make", false, true, false, true},
        {"struck emphasis", "~~*gone*~~", "gone", true, false, false, false, true},
        {"a link", "[docs](https://a.test)", "docs", false, false, true},
    };
    QFont body;
    body.setPointSize(13);
    for (const InlineCase &c : cases) {
        QTextDocument document;
        // Fills a bare document, so the character formats are checked without a view or a layout.
        fillDocument(
            document,
            LinkifiedTextContent{MarkdownInline::attributed(QString::fromUtf8(c.markdown)), body, Qt::black, Qt::blue});
        const int at = int(document.toPlainText().indexOf(QString::fromUtf8(c.piece)));
        ASSERT_GE(at, 0) << c.name;
        QTextCursor cursor(&document);
        cursor.setPosition(at + 1); // the format of the character before the cursor: the piece's first
        const QTextCharFormat format = cursor.charFormat();
        const QFont font = format.font();
        if (c.code) {
            EXPECT_EQ(font.family(), AppFont::geistMono(13).family()) << c.name;
            EXPECT_LT(font.pointSizeF(), body.pointSizeF()) << c.name;
            EXPECT_NE(format.background().style(), Qt::NoBrush) << c.name;
        } else {
            // Text that is not code keeps the body's family and size and has no ground, even where
            // it is a link, struck or emphasised.
            EXPECT_EQ(font.family(), body.family()) << c.name;
            EXPECT_DOUBLE_EQ(font.pointSizeF(), body.pointSizeF()) << c.name;
            EXPECT_EQ(format.background().style(), Qt::NoBrush) << c.name;
        }
        EXPECT_EQ(font.strikeOut(), c.struck) << c.name;
        EXPECT_EQ(font.italic(), c.italic) << c.name;
        EXPECT_EQ(font.weight() == QFont::Bold, c.bold) << c.name;
        EXPECT_EQ(format.isAnchor(), c.link) << c.name;
    }
}

// The list rows of a view laid out at a width: marker text, marker left and text left, in the
// view's coordinates.
struct ListRow
{
    QString marker;
    int markerLeft;
    int textLeft;
};

QList<ListRow> listRows(MarkdownMessageView &view)
{
    view.resize(480, 800);
    view.show(); // lays out every row
    QList<ListRow> rows;
    // The rows come in the order the markers were made, the same order the caller gets from its
    // own search for the labels; it pairs the two lists by index.
    for (QLabel *marker : view.findChildren<QLabel *>(QStringLiteral("listMarker"))) {
        const QWidget *row = marker->parentWidget();
        const SelfSizingTextView *text = row->findChild<SelfSizingTextView *>();
        // Both edges are mapped to the view, since rows of different depth have different origins
        // and their own coordinates could not be compared.
        rows.append({marker->text(), marker->mapTo(&view, QPoint(0, 0)).x(), text->mapTo(&view, QPoint(0, 0)).x()});
    }
    return rows;
}

// Numbered lists count from their first number; an indented item is nested: its marker (its own
// number or a hollow bullet) stands one marker box and gap further in than its parent's, and the
// list's own count goes on after it. Markers of one depth share a left edge, and so do their texts.
TEST(MarkdownMessageView, ListsCountFromTheirFirstNumberAndKeepTheirNesting)
{
    struct Case
    {
        const char *name;
        const char *markdown;
        QStringList markers;
        QList<int> depths;
    };
    const QString bullet = QStringLiteral("\u2022");
    const QString nested = QStringLiteral("\u25E6");
    // Depths are counted from 0 and go with the markers one to one. In the case with a bullet
    // under a numbered item, the bullet stands between 2 and 3 without using up a number.
    const std::vector<Case> cases{
        {"an ordered list starting at 3 shows 3.", "3. three\n7. seven", {"3.", "4."}, {0, 0}},
        {"a list resumed after a paragraph keeps its count", "1. one\n\nA note.\n\n2. two", {"1.", "2."}, {0, 0}},
        {"nested bullets", "- a\n  - b\n    - c\n- d", {bullet, nested, nested, bullet}, {0, 1, 2, 0}},
        {"nested numbers count for themselves", "1. a\n   1. x\n2. b", {"1.", "1.", "2."}, {0, 1, 0}},
        {"a bullet under a numbered item",
         "1. Freeze\n2. Run\n   - on both\n3. Post",
         {"1.", "2.", nested, "3."},
         {0, 0, 1, 0}},
        {"wide numbers", "98. a\n99. b\n100. c", {"98.", "99.", "100."}, {0, 0, 0}},
        {"more digits than fit the narrowest box", "123456789. a", {"123456789."}, {0}},
    };
    QFont body;
    body.setPointSize(13);
    for (const Case &c : cases) {
        MarkdownMessageView view;
        view.setContent(QString::fromUtf8(c.markdown), body, Qt::black, Qt::blue);
        const QList<ListRow> rows = listRows(view);
        QStringList markers;
        for (const ListRow &row : rows)
            markers.append(row.marker);
        EXPECT_EQ(markers, c.markers) << c.name;
        // The loop below indexes the depths by row, so the two counts must agree before it starts.
        ASSERT_EQ(rows.size(), c.depths.size()) << c.name;
        const QList<QLabel *> labels = view.findChildren<QLabel *>(QStringLiteral("listMarker"));
        // One level of indent is the marker box plus a gap of 8. With a box 20 wide, depth 2 would
        // start 2 * 28 = 56 right of the first marker.
        const int step = labels[0]->width() + 8;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].markerLeft, rows[0].markerLeft + c.depths[i] * step)
                << c.name << ", row " << i << ": indented by its depth";
            // Holds for rows with narrow and wide markers alike: "98." and "100." need one box
            // width between them, or their texts would not line up.
            EXPECT_EQ(rows[i].textLeft - rows[i].markerLeft, rows[0].textLeft - rows[0].markerLeft)
                << c.name << ", row " << i << ": its text follows its marker";
            EXPECT_GE(labels[i]->width(), labels[i]->fontMetrics().horizontalAdvance(labels[i]->text()))
                << c.name << ", row " << i << ": the marker is not cut";
        }
    }
}

TEST(MarkdownMessageView, AGrowingTextKeepsTheViewsOfUnchangedBlocks)
{
    MarkdownMessageView view;
    view.setContent(QStringLiteral("first\n\nsecond"), QFont(), Qt::black, Qt::blue);
    // A QPointer turns null when its widget is deleted, so it tells a kept view from a new one
    // with the same text.
    QPointer<SelfSizingTextView> first = view.findChildren<SelfSizingTextView *>().first();
    view.setContent(QStringLiteral("first\n\nsecond and more"), QFont(), Qt::black, Qt::blue);
    EXPECT_TRUE(first) << "the unchanged first paragraph kept its view";
    // Exactly two means that no outdated view of the second paragraph lingers as a child, not even
    // one waiting for a deferred delete.
    EXPECT_EQ(view.findChildren<SelfSizingTextView *>().size(), 2);
    view.setContent(QString(), QFont(), Qt::black, Qt::blue);
    EXPECT_TRUE(view.findChildren<SelfSizingTextView *>().isEmpty());
}

TEST(MarkdownMessageView, AReplyGrowingPastTheLimitKeepsItsHeadAndCountsTheRest)
{
    MarkdownMessageView view;
    // "word " has 5 characters, so the text reaches the limit exactly when the limit is a multiple
    // of 5, which the count of 10 below depends on. The limit itself still fits; only what goes
    // past it is left out.
    QString text = QStringLiteral("word ").repeated(CardDisplayLimits::messageCharacters / 5);
    view.setContent(text, QFont(), Qt::black, Qt::blue);
    EXPECT_FALSE(view.omittedCaption()) << "a text of the limit shows whole";
    QPointer<SelfSizingTextView> head = view.findChildren<SelfSizingTextView *>().first();

    text += QStringLiteral("more words");
    view.setContent(text, QFont(), Qt::black, Qt::blue);
    EXPECT_TRUE(head) << "the head kept its view";
    ASSERT_TRUE(view.omittedCaption());
    // The count is what lies past the limit: the 10 characters of "more words", then 10 + 1000 =
    // 1,010 after the next growth, written with a thousands separator.
    EXPECT_EQ(view.omittedCaption()->text(), QStringLiteral("… and 10 more characters"));
    text += QString(1000, u'x');
    view.setContent(text, QFont(), Qt::black, Qt::blue);
    EXPECT_TRUE(head);
    EXPECT_EQ(view.omittedCaption()->text(), QStringLiteral("… and 1,010 more characters"));
    EXPECT_EQ(view.layout()->itemAt(view.layout()->count() - 1)->widget(), view.omittedCaption()) << "under the text";
    // Only the drawing is cut at the limit. The full text stays in the view, so what is left out
    // on screen is not lost.
    EXPECT_EQ(view.text(), text) << "held whole";

    // Back under the limit the caption has to go, or it would count characters the new text does
    // not have.
    view.setContent(QStringLiteral("short"), QFont(), Qt::black, Qt::blue);
    EXPECT_FALSE(view.omittedCaption());
}

} // namespace
