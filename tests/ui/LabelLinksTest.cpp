/*
 * Checks that the links inside a rich text label can be reached and opened by keyboard once
 * LabelLinks::expose has run on it. The fixture puts the label between two ordinary buttons, shows
 * the window and gives the first button the focus; the tests then look up the buttons found as
 * direct children of the label. One test follows focus, accessible role and activation, the other
 * the geometry of those buttons before and after the window narrows.
 */
#include "ui/LabelLinks.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

class LabelLinksTest : public ::testing::Test
{
protected:
    LabelLinksTest()
    {
        auto *column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Sign in"), &window);
        // The Tab test reads accessibleName(), which is empty for a widget until it is set; the
        // button's text is not used in its place.
        before->setAccessibleName(before->text());
        sentence = new QLabel(&window);
        sentence->setTextFormat(Qt::RichText);
        sentence->setWordWrap(true);
        sentence->setText(QStringLiteral("By continuing, you agree to our <a href=\"https://q.example/terms\">Terms of "
                                         "Service</a> and <a href=\"https://q.example/privacy\">Privacy Policy</a>."));
        after = new QPushButton(QStringLiteral("Help"), &window);
        after->setAccessibleName(after->text());
        column->addWidget(before);
        column->addWidget(sentence);
        column->addWidget(after);
        LabelLinks::expose(*sentence);
        window.resize(600, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        // Tab has to start from the widget before the sentence, in an active window, for the first
        // key press to land on the first link.
        before->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    QList<QAbstractButton *> stops() const
    {
        // Looks among the label's own children, so the two buttons of the window are left out.
        return sentence->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Owns the other three widgets as their parent, so the plain pointers below need no delete and
    // stay valid for the length of a test.
    QWidget window;
    QPushButton *before = nullptr;
    QLabel *sentence = nullptr;
    QPushButton *after = nullptr;
};

TEST_F(LabelLinksTest, EachLinkIsAStopNamedByItsWordsThatAKeyOpens)
{
    const QList<QAbstractButton *> links = stops();
    ASSERT_EQ(links.size(), 2);
    // Tab: the first link, the second, then what follows the sentence; the sentence itself is no stop.
    QStringList chain;
    // Asks for the focus widget anew each time, because a key press moves it.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain << QApplication::focusWidget()->accessibleName();
    }
    EXPECT_EQ(
        chain,
        (QStringList{QStringLiteral("Terms of Service"), QStringLiteral("Privacy Policy"), QStringLiteral("Help")}));
    for (QAbstractButton *link : links) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(link);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->role(), QAccessible::Link) << link->text().toStdString();
    }

    QSignalSpy opened(sentence, &QLabel::linkActivated);
    // The second link is pressed first, so the recorded order shows that each button opens its own
    // address. Return and Space are both tried.
    QTest::keyClick(links[1], Qt::Key_Return);
    QTest::keyClick(links[0], Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2);
    // value() returns an empty default when a signal is missing, so a failed count above does not
    // turn into a read out of range.
    EXPECT_EQ(opened.value(0).value(0).toString(), QStringLiteral("https://q.example/privacy"));
    EXPECT_EQ(opened.value(1).value(0).toString(), QStringLiteral("https://q.example/terms"));
}

TEST_F(LabelLinksTest, TheStopsLieOverTheirWordsAndFollowTheWidth)
{
    const QFontMetrics metrics(sentence->font());
    QList<QAbstractButton *> links = stops();
    ASSERT_EQ(links.size(), 2);
    for (QAbstractButton *link : links) {
        EXPECT_TRUE(sentence->contentsRect().contains(link->geometry())) << link->text().toStdString();
        // The 2 pixels leave room for rounding between the text layout and the whole-number font
        // metrics.
        EXPECT_NEAR(link->width(), metrics.horizontalAdvance(link->text()), 2) << link->text().toStdString();
        EXPECT_NEAR(link->height(), metrics.height(), 2);
    }
    EXPECT_EQ(links[0]->y(), links[1]->y()) << "one line at 600 px";
    // Strictly greater, since the word "and" stands between the two links.
    EXPECT_GT(links[1]->x(), links[0]->x() + links[0]->width());

    // Narrow: the second link goes to a line below, and its stop with it.
    window.resize(
        metrics.horizontalAdvance(QStringLiteral("By continuing, you agree to our Terms of Service and")) + 40, 300);
    QApplication::processEvents();
    // Looked up again after the resize, so the test does not depend on the same button objects
    // being kept.
    links = stops();
    ASSERT_EQ(links.size(), 2);
    EXPECT_GT(links[1]->y(), links[0]->y());
    EXPECT_TRUE(sentence->contentsRect().contains(links[1]->geometry()));
}

} // namespace
} // namespace quillstead
