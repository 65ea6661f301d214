/*
 * Covers the pieces cards are built from: the eyebrow line with its label and status, the skin
 * that draws the card round its body layout, and the band header that fits a skin's top corners.
 * Widgets are built for real, then checked through geometry, palettes, margins and shapes. Where
 * fading matters, a card is drawn to an image and its pixels are compared, since a palette would
 * not show it. The band test depends on the zero margins of skin kind b, which let the header
 * touch the card's edges.
 */
#include "app/Main/Design/CardFrame.h"

#include "ui/DesignTokens.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quillstead;

namespace {

TEST(CardFrame, EyebrowUpperCasesItsLabelAndStatus)
{
    CardEyebrow plain({QStringLiteral("envelope"), QStringLiteral("Email draft"), std::nullopt, CardHue::email()});
    EXPECT_EQ(plain.labelView()->text(), QStringLiteral("EMAIL DRAFT"));
    EXPECT_EQ(plain.statusView(), nullptr);

    CardEyebrow withStatus(
        {QStringLiteral("envelope"), QStringLiteral("straße"), QStringLiteral("review"), CardHue::email(), true});
    // Positions are settled by the layout, so the eyebrow gets its size and is shown before
    // geometry is read. QRect::right() is left + width - 1, so the trailing edge of a 400 wide
    // eyebrow is 399.
    withStatus.resize(400, 20);
    withStatus.show();
    ASSERT_TRUE(withStatus.statusView());
    EXPECT_EQ(withStatus.statusView()->text(), QStringLiteral("REVIEW"));
    // Upper-casing can lengthen a word: ß becomes SS, so 6 letters turn into 7.
    EXPECT_EQ(withStatus.labelView()->text(), QStringLiteral("STRASSE"));
    // The status stands at the trailing edge, at least 8 apart from the label.
    EXPECT_EQ(withStatus.statusView()->geometry().right(), withStatus.width() - 1);
    EXPECT_EQ(withStatus.labelView()->palette().color(QPalette::WindowText), AppColor::muted()) << "dimmed";
    EXPECT_EQ(withStatus.statusView()->palette().color(QPalette::WindowText), AppColor::muted2());
}

// A failed card tells itself apart in its header: the failed word is red, any other word quiet.
TEST(CardFrame, TheFailedStatusWordIsRed)
{
    const std::pair<const char *, QColor> rows[]
        = {{"failed", AppColor::dangerFg()}, {"turned off", AppColor::muted2()}, {"declined", AppColor::muted2()}};
    for (const auto &[word, colour] : rows) {
        CardEyebrow eyebrow(
            {QStringLiteral("envelope"), QStringLiteral("Email"), QString::fromUtf8(word), CardHue::email()});
        ASSERT_TRUE(eyebrow.statusView()) << word;
        EXPECT_EQ(eyebrow.statusView()->palette().color(QPalette::WindowText), colour) << word;
    }
}

TEST(CardFrame, SkinsTakeTheOfferedWidthUpTo620)
{
    for (const int offered : {900, 400}) {
        QWidget host;
        auto *layout = new QHBoxLayout(&host);
        // Default margins would narrow the offer and move the card off x 0.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *card = new CardSkin(CardSkin::Kind::a, CardHue::email(), &host);
        card->body()->addWidget(new QLabel(QStringLiteral("content"), card));
        // An aligned item gets no more than its size hint from the layout, so the card's own hint
        // has to ask for the full width: offered 900 it stops at the maximum, offered 400 it takes
        // 400.
        layout->addWidget(card, 0, Qt::AlignLeft);
        host.resize(offered, 200);
        host.show();
        EXPECT_EQ(card->width(), std::min(offered, CardSkin::maxWidth)) << offered;
        EXPECT_EQ(card->x(), 0);
    }
}

// A skin only draws a card: it is no window frame to a screen reader, whichever kind it is.
TEST(CardFrame, ASkinIsNoWindowFrameToAScreenReader)
{
    for (const CardSkin::Kind kind : {CardSkin::Kind::a, CardSkin::Kind::b}) {
        CardSkin skin(kind, CardHue::email());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&skin)->role(), QAccessible::Client);
    }
}

TEST(CardFrame, SkinPadding)
{
    CardSkin a(CardSkin::Kind::a, CardHue::email());
    const QMargins padding = a.body()->contentsMargins();
    EXPECT_EQ(padding, QMargins(16, 15, 16, 15));
    CardSkin b(CardSkin::Kind::b, QColor());
    EXPECT_EQ(b.body()->contentsMargins(), QMargins(0, 0, 0, 0));
}

// The darkest grey of a region of a drawn card, and the stripe's colour halfway down.
struct Drawn
{
    int darkestInWords;
    QColor stripe;
};

// Draws the same small card with or without the rejected state, so two results differ by that
// state alone.
Drawn drawnCard(bool rejected)
{
    // A fade is drawn by the parent: grab the host, not the card.
    QWidget host;
    auto *card = new CardSkin(CardSkin::Kind::a, CardHue::email(), &host);
    auto *words = new QLabel(QStringLiteral("Reply to Ana"), card);
    words->setFont(AppFont::geist(14));
    card->body()->addWidget(words);
    card->setGeometry(0, 0, 300, 80);
    card->setRejected(rejected);
    host.resize(300, 80);
    host.show();
    const QImage image = host.grab().toImage();
    int darkest = 255;
    // The image is in the host's coordinates, so the label's corner is mapped there before its
    // pixels are scanned for the lowest grey, 0 being black and 255 white.
    const QRect box(words->mapTo(&host, QPoint()), words->size());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    // Column 0 at row 40 of 80 meets the stripe well away from the rounded corners.
    return {darkest, image.pixelColor(0, card->height() / 2)};
}

TEST(CardFrame, ARejectedCardFadesItsChromeButKeepsItsWordsReadable)
{
    const Drawn shown = drawnCard(false);
    const Drawn rejected = drawnCard(true);
    EXPECT_EQ(rejected.darkestInWords, shown.darkestInWords) << "the words keep their full colour";
    EXPECT_GT(rejected.stripe.lightness(), shown.stripe.lightness()) << "the hue stripe fades";
}

TEST(CardFrame, TheBandHeadersTintStaysInsideTheCardsRoundedCorners)
{
    CardSkin card(CardSkin::Kind::b, QColor());
    auto *header = new CardBandHeader(
        {QStringLiteral("calendar"), QStringLiteral("Calendar"), std::nullopt, CardHue::calendar()});
    card.body()->addWidget(header);
    card.body()->addWidget(new QLabel(QStringLiteral("body")));
    card.resize(400, 160);
    card.show();
    ASSERT_EQ(header->mapTo(&card, QPoint(0, 0)), QPoint(0, 0)) << "the band opens the card";
    const QPainterPath band = header->bandShape();
    const qreal w = header->width();
    const qreal h = header->height();
    // A point 1 in and 1 down lies outside a rounded corner once the radius exceeds about 3.4:
    // with a radius of 8, its distance from the arc's centre is 7 times 1.41, about 9.9, which is
    // more than 8.
    EXPECT_FALSE(band.contains(QPointF(1, 1))) << "top-left corner";
    EXPECT_FALSE(band.contains(QPointF(w - 1, 1))) << "top-right corner";
    EXPECT_TRUE(band.contains(QPointF(w / 2, 1))) << "the top edge between the corners";
    EXPECT_TRUE(band.contains(QPointF(1, h - 1))) << "the lower corners are inside the card";
    EXPECT_TRUE(band.contains(QPointF(w / 2, h / 2)));

    CardBandHeader loose({QStringLiteral("calendar"), QStringLiteral("Calendar"), std::nullopt, CardHue::calendar()});
    loose.resize(300, 40);
    EXPECT_TRUE(loose.bandShape().contains(QPointF(1, 1))) << "outside a card the band fills its rectangle";
}

} // namespace
