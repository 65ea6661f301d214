/*
 * Checks a shadow widget that trails a card as its sibling, and the image it is drawn from. The
 * first two tests change only the card (its place, size, stacking, visibility, parent and
 * lifetime) and expect the shadow to follow without being told. The last reads the pixels of the
 * image directly.
 */
#include "ui/SoftShadow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const SoftShadowLook look{.radius = 16, .blur = 24, .offset = QPoint(0, 24), .colour = QColor(0, 0, 0, 46)};

} // namespace

TEST(SoftShadow, FollowsTheCardsPlaceVisibilityAndStackingAndGoesWithIt)
{
    QWidget parent;
    parent.resize(600, 600);
    auto *card = new QWidget(&parent);
    card->setGeometry(40, 50, 300, 120);
    auto *other = new QWidget(&parent);
    // The blur of 24 widens the card on every side and the offset moves the result down by 24: x
    // 40 - 24 = 16, y 50 - 24 + 24 = 50, width 300 + 48, height 120 + 48.
    QPointer<SoftShadowUnder> shadow = new SoftShadowUnder(card, look);
    parent.show();

    EXPECT_EQ(shadow->parentWidget(), &parent);
    EXPECT_EQ(shadow->geometry(), QRect(16, 50, 348, 168));
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    card->move(100, 10);
    EXPECT_EQ(shadow->geometry(), QRect(76, 10, 348, 168));
    card->resize(200, 100);
    EXPECT_EQ(shadow->geometry(), QRect(76, 10, 248, 148));

    // Directly beneath the card, also once the card is raised over a later sibling.
    const auto below = [&] {
        // A parent's child list is in stacking order, lowest first, so the shadow has to come
        // immediately before the card.
        const QObjectList order = parent.children();
        return order.indexOf(shadow.data()) + 1 == order.indexOf(card);
    };
    EXPECT_TRUE(below());
    card->raise();
    EXPECT_TRUE(below());
    other->raise();
    card->stackUnder(other);
    EXPECT_TRUE(below());

    card->hide();
    EXPECT_FALSE(shadow->isVisible());
    card->show();
    EXPECT_TRUE(shadow->isVisible());

    delete card;
    // No event loop runs here, so a deletion that was put off with deleteLater happens only when
    // its event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shadow.isNull());
}

TEST(SoftShadow, ACardLaidOutLaterTakesItsShadowAlongAndNeverShowsItAsAWindow)
{
    QWidget first;
    auto *card = new QWidget;
    card->setGeometry(10, 10, 200, 100);
    auto *shadow = new SoftShadowUnder(card, look);
    // A visible widget without a parent is a window, so the shadow stays hidden until the card has
    // a parent to share.
    EXPECT_EQ(shadow->parentWidget(), nullptr);
    EXPECT_FALSE(shadow->isVisible());

    card->setParent(&first);
    card->show();
    first.show();
    EXPECT_EQ(shadow->parentWidget(), &first);
    EXPECT_FALSE(shadow->isWindow());
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->geometry(), QRect(-14, 10, 248, 148));

    QWidget second;
    card->setParent(&second);
    EXPECT_EQ(shadow->parentWidget(), &second);
}

TEST(SoftShadow, TheImageIsFullInsideAndFadesToNothingAtItsEdges)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage tiles = SoftShadowUnder::tiles(look, ratio);
        // Room for the radius and twice the blur on each side of one middle pixel: 2 * 64 + 1 =
        // 129 at ratio 1, and 257 at ratio 2.
        const int side = 2 * int((16 + 2 * 24) * ratio) + 1;
        ASSERT_EQ(tiles.size(), QSize(side, side));
        EXPECT_EQ(tiles.devicePixelRatio(), ratio);
        const int middle = side / 2;
        EXPECT_NEAR(qAlpha(tiles.pixel(middle, middle)), 46, 1);
        EXPECT_EQ(qAlpha(tiles.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(tiles.pixel(middle, 0)), 0);
        // The middle row and column stretch: they hold the interior's value on both sides of the middle.
        EXPECT_EQ(tiles.pixel(middle - 1, middle), tiles.pixel(middle + 1, middle));
        EXPECT_EQ(tiles.pixel(middle, middle - 1), tiles.pixel(middle, middle + 1));
        // From the edge inwards the shadow only deepens.
        int last = 0;
        for (int y = 0; y <= middle; ++y) {
            const int alpha = qAlpha(tiles.pixel(middle, y));
            EXPECT_GE(alpha, last) << "row " << y;
            last = alpha;
        }
        EXPECT_NEAR(last, 46, 1);
    }
}
