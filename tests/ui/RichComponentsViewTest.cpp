/*
 * Checks how a list of rich components (a picture gallery, option cards, places) becomes a column
 * of widgets, and separately the arithmetic that wraps sized items into lines. The fixture's make
 * builds a shown, laid-out view, and the tests find its parts mostly by object name and measure
 * them, so a renamed part has to be renamed here too. The corner test builds its own view on a
 * white ground, because it reads the pixels of a grab and not the geometry.
 */
#include "ui/RichComponentsView.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tools/gallery/fixtures/DesignFixtures.h"
#include "ui/FlowLayout.h"
#include "ui/SidewaysScrollHint.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Measuring and placing must break lines at the same item, or a layout would reserve one height
// and fill another. Each row is measured, then placed in a column of the same width, and the
// lowest frame edge has to match the measured height.
TEST(FlowLayoutMathTest, MeasureAndPlaceShareOneWrapRule)
{
    const QList<QSizeF> chips{{40, 10}, {50, 12}, {30, 8}};
    struct Row
    {
        const char *name;
        QList<QSizeF> sizes;
        std::optional<qreal> width;
        QSizeF measured;
    };
    // With spacing 6 and line spacing 4, the chips of 40 and 50 take 96 of a 100 wide column, and
    // 6 + 30 more would make 132, so the third wraps. The height is then the tallest of the first
    // line, 12, plus 4, plus 8. When a width is proposed it comes back as the measured width, even
    // if an item is wider.
    const std::vector<Row> rows{
        {"empty, no proposal", {}, std::nullopt, {0, 0}},
        {"empty, proposal", {}, 120.0, {120, 0}},
        {"one line counts a spacing after each", chips, std::nullopt, {40 + 50 + 30 + 3 * 6, 12}},
        {"fits on one line", chips, 200.0, {200, 12}},
        {"wraps the third", chips, 100.0, {100, 12 + 4 + 8}},
        {"width 0: a line each", chips, 0.0, {0, 10 + 4 + 12 + 4 + 8}},
        {"wider than the column stands alone", {{150, 10}, {20, 10}}, 100.0, {100, 24}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(FlowLayoutMath::measure(row.sizes, 6, 4, row.width), row.measured) << row.name;
        // Without a width there is no column to place into, and the optional must not be
        // dereferenced below.
        if (!row.width || row.sizes.isEmpty())
            continue;
        // The column starts at (10, 20) and not at the origin, so the height check also depends on
        // place adding the rectangle's own top.
        const QList<QRectF> frames = FlowLayoutMath::place(row.sizes, QRectF(10, 20, *row.width, 500), 6, 4);
        qreal bottom = 20;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].size(), row.sizes[i]) << row.name; // never shrunk
            bottom = std::max(bottom, frames[i].bottom());
        }
        EXPECT_DOUBLE_EQ(bottom - 20, row.measured.height()) << row.name;
    }
    // The second chip starts at 40 + 6 = 46 on the first line. The third starts a new line at the
    // left edge, below the tallest chip of the first: 12 + 4 = 16.
    const QList<QRectF> wrapped = FlowLayoutMath::place(chips, QRectF(0, 0, 100, 100), 6, 4);
    EXPECT_EQ(wrapped[1].topLeft(), QPointF(46, 0));
    EXPECT_EQ(wrapped[2].topLeft(), QPointF(0, 16));
}

// Finds descendants at any depth and keeps those that would show if root were shown. A part that
// was built but hidden is therefore not counted, and root itself need not be on screen.
template <typename T>
QList<T *> visible(const QWidget &root, const QString &name)
{
    QList<T *> found;
    for (T *child : root.findChildren<T *>(name)) {
        if (child->isVisibleTo(&root))
            found.append(child);
    }
    return found;
}

class RichComponentsViewTest : public ::testing::Test
{
protected:
    // The height follows from the width, as a parent layout would give it; when heightForWidth has
    // nothing above 0 to offer, 800 is used instead. Events are processed after show so that
    // pending layout work is done before a test reads positions.
    std::unique_ptr<RichComponentsView> make(QList<RichComponent> components, bool offersMaps, int width = 460)
    {
        auto view = std::make_unique<RichComponentsView>(std::move(components), &fixtures::pictureFor, offersMaps);
        view->resize(width, view->heightForWidth(width) > 0 ? view->heightForWidth(width) : 800);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
};

TEST_F(RichComponentsViewTest, BlocksStandInOrderFourteenApart)
{
    const auto view = make(fixtures::richComponents(), false);
    QList<QWidget *> blocks;
    // The children come in the order they were added to the view, which the checks below take as
    // the order of the blocks. The cast passes over children that are not widgets, such as a
    // layout.
    for (QObject *child : view->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->isVisibleTo(view.get()))
            blocks.append(widget);
    }
    ASSERT_EQ(blocks.size(), 4);
    EXPECT_EQ(blocks[0]->objectName(), QStringLiteral("gallery"));
    EXPECT_EQ(blocks[1]->objectName(), QStringLiteral("options"));
    EXPECT_EQ(blocks[2]->objectName(), QStringLiteral("place"));
    EXPECT_EQ(blocks[3]->objectName(), QStringLiteral("place"));
    // The gap runs from one block's lower edge, y plus height, to the next block's top.
    // QRect::bottom() would be one pixel short of that edge.
    for (int i = 1; i < blocks.size(); ++i)
        EXPECT_EQ(blocks[i]->y() - (blocks[i - 1]->y() + blocks[i - 1]->height()), 14) << i;
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(view.get()));

    // A view of no components takes up no height, so it leaves no gap where it stands.
    const auto empty = make({}, false);
    EXPECT_EQ(empty->sizeHint().height(), 0);
}

TEST_F(RichComponentsViewTest, GalleryTilesHaveFixedFramesAndScrollWithoutBars)
{
    const auto view = make(fixtures::richComponents(), false);
    auto *gallery = view->findChild<QWidget *>(QStringLiteral("gallery"));
    const auto tiles = visible<QWidget>(*gallery, QStringLiteral("image"));
    ASSERT_EQ(tiles.size(), 3);
    for (QWidget *tile : tiles)
        EXPECT_EQ(tile->size(), RichComponentsView::galleryTileSize);
    EXPECT_EQ(tiles[1]->x() - (tiles[0]->x() + tiles[0]->width()), 8);
    auto *scroller = gallery->findChild<QScrollArea *>(QStringLiteral("galleryScroller"));
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With no bar, a strip wider than the card fades at its trailing edge to say more lies beyond.
    auto *hint = scroller->findChild<SidewaysScrollHint *>();
    ASSERT_TRUE(hint);
    // The hint shows a fade only when there is something to scroll to, so the strip has to
    // overflow before the two checks below mean anything.
    ASSERT_GT(scroller->widget()->width(), scroller->viewport()->width()) << "three tiles are wider than the card";
    EXPECT_TRUE(hint->showsTrailing());
    EXPECT_FALSE(hint->showsLeading());
    EXPECT_EQ(visible<QLabel>(*gallery, QStringLiteral("blockTitle")).size(), 1);
    EXPECT_EQ(visible<QLabel>(*gallery, QStringLiteral("caption")).size(), 1);
}

TEST_F(RichComponentsViewTest, OptionCardsPlacePictureBadgeAndChips)
{
    // At 300 wide the text column beside the picture is too narrow for the five chips on one line,
    // which the wrap check below relies on.
    const auto view = make(fixtures::richComponents(), false, 300);
    const auto cards = visible<QWidget>(*view, QStringLiteral("optionCard"));
    ASSERT_EQ(cards.size(), 2);
    // With a picture the text column starts 12 right of the 68-point image, tops aligned.
    auto *picture = cards[0]->findChild<QWidget *>(QStringLiteral("image"));
    auto *name = cards[0]->findChild<QLabel *>(QStringLiteral("name"));
    ASSERT_TRUE(picture && name);
    EXPECT_EQ(picture->size(), RichComponentsView::optionImageSize);
    EXPECT_EQ(picture->pos(), QPoint(12, 12));
    // Padding 12, image 68 and gap 12 put the name at x 92 in the card. mapTo is used because the
    // name may sit in a nested widget, where its own x would count from elsewhere.
    EXPECT_EQ(name->mapTo(cards[0], QPoint(0, 0)).x(), 12 + 68 + 12);
    // The badge stands over the name at its left edge, and the name has the column's whole width: beside
    // the name the badge squeezed a long one into a few letters a line.
    auto *badge = cards[0]->findChild<QWidget *>(QStringLiteral("badge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->mapTo(cards[0], QPoint(0, 0)).x(), name->mapTo(cards[0], QPoint(0, 0)).x());
    // Each geometry is relative to the widget's parent, so this comparison holds only while badge
    // and name share one.
    EXPECT_LE(badge->geometry().bottom(), name->geometry().top());
    EXPECT_EQ(name->width(), cards[0]->findChild<QWidget *>(QStringLiteral("attributes"))->width());
    // The chips wrap inside the narrow column and none is cut.
    const auto chips = visible<QWidget>(*cards[0], QStringLiteral("attribute"));
    ASSERT_EQ(chips.size(), 5);
    // Chips on the same line share a y, so the number of distinct values is the number of lines.
    QSet<int> lines;
    for (QWidget *chip : chips) {
        lines.insert(chip->y());
        EXPECT_EQ(chip->size(), chip->sizeHint());
    }
    EXPECT_GT(lines.size(), 1);

    // Without a picture the text starts at the padding; without attributes there is no chip area.
    auto *plainName = cards[1]->findChild<QLabel *>(QStringLiteral("name"));
    EXPECT_EQ(plainName->mapTo(cards[1], QPoint(0, 0)).x(), 12);
    EXPECT_FALSE(cards[1]->findChild<QWidget *>(QStringLiteral("attributes")));
    // Only the name and the padding of 12 above and below make up the height, so the missing
    // attributes leave no spacing behind either.
    EXPECT_EQ(cards[1]->height(), 12 + plainName->height() + 12);
}

TEST_F(RichComponentsViewTest, PlacesShowAMapOnlyWithBothCoordinatesAndOfferMapsOnRequest)
{
    const auto quiet = make(fixtures::richComponents(), false);
    const auto places = visible<QWidget>(*quiet, QStringLiteral("place"));
    ASSERT_EQ(places.size(), 2);
    auto *map = places[0]->findChild<QWidget *>(QStringLiteral("placeMap"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->height(), RichComponentsView::placeMapHeight);
    EXPECT_EQ(map->width(), places[0]->width());
    // Mouse events pass through the map to what lies beneath it.
    EXPECT_TRUE(map->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(places[1]->findChild<QWidget *>(QStringLiteral("placeMap"))); // lat without lng
    // The label row is there even when empty.
    auto *labels = places[1]->findChild<QWidget *>(QStringLiteral("labelRow"));
    ASSERT_TRUE(labels);
    EXPECT_FALSE(labels->findChild<QWidget *>(QStringLiteral("rating")));
    EXPECT_TRUE(quiet->findChildren<QPushButton *>(QStringLiteral("openInMaps")).isEmpty());

    const auto offering = make(fixtures::richComponents(), true);
    // The spy has to be connected before the click, since it records only signals sent from then
    // on.
    QSignalSpy opened(offering.get(), &RichComponentsView::openMapsRequested);
    const auto buttons = offering->findChildren<QPushButton *>(QStringLiteral("openInMaps"));
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();
    ASSERT_EQ(opened.count(), 1);
    // The signal carries the whole place, so the receiver can tell which of the two buttons was
    // pressed. The first button belongs to the first place.
    EXPECT_EQ(opened.takeFirst().at(0).value<RichPlace>().name, QStringLiteral("The Larder"));
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(offering.get()));
}

TEST_F(RichComponentsViewTest, WhatAPlaceAndItsPicturesShowIsForAPersonNotAnId)
{
    const auto view = make(fixtures::richComponents(), false);
    // A picture is the picture: the file id it was fetched by is never written on it.
    for (const QLabel *label : view->findChildren<QLabel *>())
        EXPECT_FALSE(label->text().startsWith(QStringLiteral("file-"))) << label->text().toStdString();

    auto *map = view->findChild<QWidget *>(QStringLiteral("placeMap"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->accessibleName(), QStringLiteral("The Larder, 45.52\u00b0 N, 122.68\u00b0 W"));

    // Coordinates are rounded to two decimals and the sign becomes a letter: -33.8688 reads 33.87
    // S. A value that rounds to zero reads N or E even when it was negative, so -0.001 does not
    // come out as 0.00 S.
    const struct
    {
        double lat;
        double lng;
        const char *shown;
    } rows[] = {
        {52.52, 13.405, "52.52\u00b0 N, 13.41\u00b0 E"},
        {-33.8688, 151.2093, "33.87\u00b0 S, 151.21\u00b0 E"},
        {45.5231, -122.6765, "45.52\u00b0 N, 122.68\u00b0 W"},
        {-0.001, -0.001, "0.00\u00b0 N, 0.00\u00b0 E"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(RichComponentsView::coordinatesText(row.lat, row.lng), QString::fromUtf8(row.shown)) << row.shown;
}

TEST(RichComponentsViewCorners, APictureIsCutWithSmoothCorners)
{
    // A black picture on a white ground: a stepped cut leaves only black and white at its corner, a
    // smooth one the greys between.
    const auto black = [](const QString &) -> QWidget * {
        auto *picture = new QWidget;
        picture->setAutoFillBackground(true);
        QPalette palette = picture->palette();
        palette.setColor(QPalette::Window, Qt::black);
        picture->setPalette(palette);
        return picture;
    };
    RichOptions options;
    options.items = {RichOptionItem{QStringLiteral("Cabin"), std::nullopt, QStringLiteral("file-1"), {}, std::nullopt}};
    QWidget ground;
    ground.setAutoFillBackground(true);
    QPalette palette = ground.palette();
    palette.setColor(QPalette::Window, Qt::white);
    ground.setPalette(palette);
    // The ground owns the view and deletes it, so the raw pointer needs no cleanup.
    auto *view = new RichComponentsView({options}, black, false, &ground);
    ground.resize(400, view->sizeHint().height());
    view->resize(ground.size());
    ground.show();
    QCoreApplication::processEvents();
    QWidget *frame = view->findChild<QWidget *>(QStringLiteral("image"));
    ASSERT_TRUE(frame);
    const QImage shot = ground.grab().toImage();
    const QPoint corner = frame->mapTo(&ground, QPoint());
    int between = 0;
    // Looks at the 8 by 8 pixels at the frame's top left corner, where the rounding cuts. A grey
    // from 21 to 234 counts as neither black nor white, and more than two such pixels are asked
    // for.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int grey = qGray(shot.pixel(corner + QPoint(x, y)));
            between += grey > 20 && grey < 235 ? 1 : 0;
        }
    EXPECT_GT(between, 2);
    // The middle is the picture's own.
    EXPECT_LT(qGray(shot.pixel(corner + QPoint(frame->width() / 2, frame->height() / 2))), 20);
}

} // namespace
} // namespace quillstead
