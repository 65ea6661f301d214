#include "app/Main/Skills/LibraryCardGrid.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

using namespace quillstead;

namespace {

// Three columns of 100 with gaps of 10 across 320; rows 14 apart.
constexpr int gridWidth = 320;

TEST(LibraryCardGridTest, ShownCardsFillTheRowsInOrderAtTheirOwnHeights)
{
    const QList<int> heights = {40, 60, 30, 50, 20};
    const struct
    {
        const char *name;
        std::set<int> hidden;
        QList<QRect> places; // of the shown cards, in order
        int height;
    } rows[] = {
        {"all shown",
         {},
         {QRect(0, 0, 100, 40), QRect(110, 0, 100, 60), QRect(220, 0, 100, 30), QRect(0, 74, 100, 50),
          QRect(110, 74, 100, 20)},
         124},
        {"a hidden card leaves no hole",
         {1},
         {QRect(0, 0, 100, 40), QRect(110, 0, 100, 30), QRect(220, 0, 100, 50), QRect(0, 64, 100, 20)},
         84},
        {"one left", {0, 1, 2, 3}, {QRect(0, 0, 100, 20)}, 20},
        {"none left", {0, 1, 2, 3, 4}, {}, 0},
    };
    for (const auto &row : rows) {
        QWidget host;
        auto *grid = new LibraryCardGrid(3, 10, 14);
        host.setLayout(grid);
        QList<QWidget *> cards;
        for (qsizetype i = 0; i < heights.size(); ++i) {
            auto *card = new QWidget(&host);
            card->setFixedHeight(heights[i]);
            grid->addWidget(card);
            cards.append(card);
        }
        for (int i : row.hidden)
            cards[i]->hide();
        EXPECT_EQ(grid->heightForWidth(gridWidth), row.height) << row.name;
        // The hint counts the shown cards only: no room is kept for hidden ones.
        EXPECT_EQ(grid->sizeHint().isEmpty(), row.places.isEmpty()) << row.name;
        grid->setGeometry(QRect(0, 0, gridWidth, 400));
        QList<QRect> places;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (!row.hidden.count(int(i)))
                places.append(cards[i]->geometry());
        }
        EXPECT_EQ(places, row.places) << row.name;
    }
}

// Cards that can grow are all as tall as their row's tallest, so what sits at their bottom lines up
// across the row; the next row starts below the tallest.
TEST(LibraryCardGridTest, CardsThatCanGrowTakeTheirRowsHeight)
{
    QWidget host;
    auto *grid = new LibraryCardGrid(3, 10, 14);
    host.setLayout(grid);
    QList<QWidget *> cards;
    for (const int least : {40, 60, 30, 50}) {
        auto *card = new QWidget(&host);
        card->setMinimumHeight(least);
        card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        grid->addWidget(card);
        cards.append(card);
    }
    grid->setGeometry(QRect(0, 0, gridWidth, 400));
    EXPECT_EQ(cards[0]->geometry(), QRect(0, 0, 100, 60));
    EXPECT_EQ(cards[1]->geometry(), QRect(110, 0, 100, 60));
    EXPECT_EQ(cards[2]->geometry(), QRect(220, 0, 100, 60));
    EXPECT_EQ(cards[3]->geometry(), QRect(0, 74, 100, 50)) << "a row of one keeps its own height";
    EXPECT_EQ(grid->heightForWidth(gridWidth), 124);
}

// A card of wrapped text that grows after the grid measured it.
TEST(LibraryCardGridTest, ACardThatGrowsIsMeasuredAgain)
{
    QWidget host;
    auto *grid = new LibraryCardGrid(3, 10, 14);
    host.setLayout(grid);
    auto *card = new QWidget(&host);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("A few words"), card);
    label->setWordWrap(true);
    column->addWidget(label);
    grid->addWidget(card);
    host.resize(gridWidth, 600);
    host.show();
    QApplication::processEvents();
    const int before = grid->heightForWidth(gridWidth);
    ASSERT_EQ(card->height(), before);

    label->setText(QString(30, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")));
    // The card lays itself out on a posted request, then posts its parent's.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(grid->heightForWidth(gridWidth), before);
    EXPECT_EQ(card->height(), grid->heightForWidth(gridWidth));
}

} // namespace
