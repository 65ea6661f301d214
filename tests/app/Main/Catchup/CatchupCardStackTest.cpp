#include "app/Main/Catchup/CatchupCardStack.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A column that records the widths its height is asked at: a layout item asks a widget's layout, not
// the widget.
class CountingColumn final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    int heightForWidth(int width) const override
    {
        asked.append(width);
        return QVBoxLayout::heightForWidth(width);
    }
    mutable QList<int> asked;
};

// A card of wrapped text, as a catch-up card is laid out.
class CountingCard final : public QWidget
{
public:
    explicit CountingCard(const QString &text, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        column = new CountingColumn(this);
        column->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(text, this);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // How often the height at `width` was asked; Qt's own minimum sizes ask at other widths.
    int asked(int width) const { return int(column->asked.count(width)); }

    CountingColumn *column = nullptr;
    QLabel *label = nullptr;
};

class CatchupCardStackTest : public ::testing::Test
{
protected:
    CatchupCardStackTest()
    {
        for (int i = 0; i < 3; ++i) {
            cards.append(new CountingCard(QStringLiteral("Card %1 with a few words to wrap").arg(i), &host));
            stack->insertWidget(i, cards.last());
        }
        host.resize(700, 900); // its own passes run at another width than the test asks
        host.show();
        QApplication::processEvents();
    }
    // Asks the stack at a width and gives each card's count of measurements during it.
    QList<int> measuredAt(int width, int *height = nullptr)
    {
        QList<int> before;
        for (CountingCard *card : cards)
            before.append(card->asked(width));
        const int h = stack->heightForWidth(width);
        if (height)
            *height = h;
        QList<int> during;
        for (qsizetype i = 0; i < cards.size(); ++i)
            during.append(cards[i]->asked(width) - before[i]);
        return during;
    }

    QWidget host;
    CatchupCardStack *stack = new CatchupCardStack(8);
    bool installed = (host.setLayout(stack), true);
    QList<CountingCard *> cards;
};

TEST_F(CatchupCardStackTest, HeightsAreMeasuredOncePerWidthUntilTheCardChanges)
{
    int height = 0;
    EXPECT_EQ(measuredAt(300, &height), (QList<int>{1, 1, 1}));
    int expected = 0;
    for (CountingCard *card : cards)
        expected += card->QWidget::heightForWidth(300);
    EXPECT_EQ(height, expected + 2 * 8);
    EXPECT_EQ(measuredAt(300), (QList<int>{0, 0, 0}));
    EXPECT_EQ(measuredAt(120), (QList<int>{1, 1, 1})) << "a new width is measured";
    EXPECT_EQ(measuredAt(300), (QList<int>{0, 0, 0})) << "an earlier width is still known";

    // The middle card's text grows: only it is measured again, and the stack grows by its growth.
    int before = 0;
    measuredAt(300, &before);
    const int oldMiddle = cards[1]->QWidget::heightForWidth(300);
    cards[1]->label->setText(QString(40, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")));
    QApplication::processEvents();
    const int newMiddle = cards[1]->QWidget::heightForWidth(300);
    ASSERT_GT(newMiddle, oldMiddle);
    int after = 0;
    EXPECT_EQ(measuredAt(300, &after), (QList<int>{0, 1, 0}));
    EXPECT_EQ(after, before - oldMiddle + newMiddle);
}

TEST_F(CatchupCardStackTest, TakingOutOrHidingACardMeasuresNoOther)
{
    int full = 0;
    measuredAt(300, &full);
    const int first = cards[0]->QWidget::heightForWidth(300);
    const int last = cards[2]->QWidget::heightForWidth(300);

    delete stack->takeAt(0);
    QApplication::processEvents();
    int withoutFirst = 0;
    EXPECT_EQ(measuredAt(300, &withoutFirst), (QList<int>{0, 0, 0}));
    EXPECT_EQ(withoutFirst, full - first - 8);

    cards[1]->hide();
    QApplication::processEvents();
    int onlyLast = 0;
    EXPECT_EQ(measuredAt(300, &onlyLast), (QList<int>{0, 0, 0}));
    EXPECT_EQ(onlyLast, last);

    // Laid out, a hidden card takes no room and the others keep their heights.
    stack->setGeometry(QRect(0, 0, 300, 600));
    EXPECT_EQ(cards[2]->geometry(), QRect(0, 0, 300, last));
}

} // namespace
