/*
 * Checks the onboarding testimonials and brand marks from their data up to their drawn pixels: how
 * a quote is split round its highlight, how portraits are addressed and fetched, and how cards,
 * logos and the main card's shadow come out on screen. The cards and avatars read portraits
 * through a TestimonialPhotoCache, so cases that need none give it no address or take the offline
 * one, and one case serves pictures from a loopback server. The drawing cases render widgets into
 * images and compare colours or geometry, which ties them to the widgets' object names and layout.
 */
#include "app/Onboarding/OnboardingTestimonials.h"
#include "app/Onboarding/OnboardingBrandMarks.h"
#include "app/Onboarding/OnboardingLook.h"
#include "app/Onboarding/TestimonialColumnView.h"
#include "ui/ColourContrast.h"

#include "tests/support/DrawnColours.h"
#include "tests/support/LoopbackServer.h"

#include <QAccessible>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillstead;

TEST(OnbTestimonials, TheRosterHasEightEntriesWithDistinctHuesAndHighlightsInTheirQuotes)
{
    const QList<OnbTestimonial> &roster = OnbTestimonialRoster::all();
    ASSERT_EQ(roster.size(), 8);
    QSet<double> hues;
    QSet<int> photos;
    for (const OnbTestimonial &entry : roster) {
        // Ends the case when an entry has no highlight, because the next line dereferences the
        // optional.
        ASSERT_TRUE(entry.highlight) << entry.name.toStdString();
        EXPECT_TRUE(entry.quote.contains(*entry.highlight)) << entry.name.toStdString();
        EXPECT_GE(entry.hue, 30);
        EXPECT_LE(entry.hue, 320);
        EXPECT_GT(entry.photoID, 0);
        EXPECT_LT(entry.photoID, 100);
        EXPECT_FALSE(entry.initials.isEmpty());
        hues.insert(entry.hue);
        photos.insert(entry.photoID);
    }
    // A set drops repeats, so 8 members from 8 entries shows that no hue, and below no photo
    // number, is shared.
    EXPECT_EQ(hues.size(), 8);
    EXPECT_EQ(photos.size(), 8);
}

TEST(OnbTestimonials, TheQuoteSetsOnlyTheFirstCaseSensitiveOccurrenceApart)
{
    // Flattens the runs to strings and puts a star before the italic ones, so that one list
    // comparison covers both where the quote is cut and which piece is set apart. "a b c" with
    // highlight "b" becomes "a ", "*b", " c".
    const auto texts = [](const QString &quote, std::optional<QString> highlight) {
        OnbTestimonial testimonial;
        testimonial.quote = quote;
        testimonial.highlight = highlight;
        QStringList parts;
        for (const OnbTextRun &run : MainTestimonialCard::buildQuote(testimonial))
            parts.append((run.font.italic() ? QStringLiteral("*") : QString()) + run.text);
        return parts;
    };
    struct Row
    {
        const char *name;
        QString quote;
        std::optional<QString> highlight;
        QStringList parts;
    };
    // A highlight at the start, or one that fills the quote, leaves no empty run beside it: "fast
    // and fast again" gives two pieces, not three, and the second "fast" stays inside the plain
    // one.
    const std::vector<Row> rows{
        {"twice: the first",
         QStringLiteral("fast and fast again"),
         QStringLiteral("fast"),
         {QStringLiteral("*fast"), QStringLiteral(" and fast again")}},
        {"other case: plain", QStringLiteral("Fast enough"), QStringLiteral("fast"), {QStringLiteral("Fast enough")}},
        {"the whole quote", QStringLiteral("all of it"), QStringLiteral("all of it"), {QStringLiteral("*all of it")}},
        {"middle",
         QStringLiteral("a b c"),
         QStringLiteral("b"),
         {QStringLiteral("a "), QStringLiteral("*b"), QStringLiteral(" c")}},
        {"none", QStringLiteral("plain"), std::nullopt, {QStringLiteral("plain")}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(texts(row.quote, row.highlight), row.parts) << row.name;
}

TEST(OnbTestimonials, AvatarColoursDoNotWrapBelowTwentyDegrees)
{
    // The second colour's hue lies 20 degrees below the first. From 10 that would be -10, which
    // has to stop at 0; wrapped to 350 it would read about 0.97 here. From 200 it is simply 180.
    const auto [a, b] = PersonAvatar::gradient(10);
    EXPECT_NEAR(a.hsvHueF(), 10.0 / 360, 0.01);
    EXPECT_NEAR(a.hsvSaturationF(), 0.45, 0.01);
    EXPECT_NEAR(a.valueF(), 0.78, 0.01);
    EXPECT_NEAR(b.hsvHueF(), 0.0, 0.01);
    EXPECT_NEAR(b.valueF(), 0.5, 0.01);
    EXPECT_NEAR(PersonAvatar::gradient(200).second.hsvHueF(), 180.0 / 360, 0.01);
}

TEST(OnbTestimonials, PhotoAddressesNeedAService)
{
    // The slash that ends the base isn't doubled when the size and the photo number are appended.
    EXPECT_EQ(TestimonialPhotoCache::photoURL(QStringLiteral("https://img.example/"), 12),
              QUrl(QStringLiteral("https://img.example/200?img=12")));
    // The result is an optional: with no base, or with text that is no web address, there is
    // nothing to request, and the caller gets no value rather than a broken address.
    EXPECT_FALSE(TestimonialPhotoCache::photoURL(QString(), 12));
    EXPECT_FALSE(TestimonialPhotoCache::photoURL(QStringLiteral("REPLACE_AVATAR_BASE_URL"), 12));
    EXPECT_FALSE(TestimonialPhotoCache::photoURL(QStringLiteral("not a url"), 12));
}

TEST(OnbTestimonials, WithoutAServiceNothingIsFetchedAndTheCacheIsDoneAtOnce)
{
    TestimonialPhotoCache cache{QString()};
    // The spy is in place before the prefetch because the signal comes during that call; no event
    // loop runs before the checks. With nothing to fetch the cache still has to report completion
    // once, or whoever waits for it would wait for ever.
    QSignalSpy done(&cache, &TestimonialPhotoCache::allLoadedChanged);
    cache.prefetchAll(OnbTestimonialRoster::all());
    EXPECT_TRUE(cache.allLoaded());
    EXPECT_TRUE(cache.photos().isEmpty());
    EXPECT_EQ(done.count(), 1);
}

TEST(OnbTestimonials, PortraitsArriveOnceAndBadOnesKeepTheirInitials)
{
    // Wider than it is high, so the limit on the stored size is checked for two different sides.
    QImage portrait(400, 300, QImage::Format_RGB32);
    portrait.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    portrait.save(&buffer, "PNG");

    test::LoopbackServer server;
    // Covers three outcomes by photo number: a picture that decodes, a successful answer whose
    // bytes are no picture, and a 404.
    server.handle("GET", "/200", [png](const httplib::Request &request, httplib::Response &response) {
        const std::string id = request.get_param_value("img");
        if (id == "12")
            response.set_content(png.toStdString(), "image/png");
        else if (id == "15")
            response.set_content("not an image", "image/png");
        else
            response.status = 404;
    });
    TestimonialPhotoCache cache(server.url().toString());
    const QList<OnbTestimonial> roster = OnbTestimonialRoster::all().mid(0, 3);
    cache.prefetchAll(roster);
    // A second call, now with the whole roster, must start nothing: the count below stays at the
    // three requests of the first call.
    cache.prefetchAll(OnbTestimonialRoster::all());
    // Failed portraits count as finished too. If the cache waited for every picture to succeed,
    // the two bad answers would keep this from becoming true.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.allLoaded(); }, 10000));
    EXPECT_EQ(server.count("GET", "/200"), 3);
    ASSERT_EQ(cache.photos().keys(), QList<int>{12});
    EXPECT_LE(cache.photos().value(12).width(), TestimonialPhotoCache::photoPixels);
    EXPECT_LE(cache.photos().value(12).height(), TestimonialPhotoCache::photoPixels);

    // The first entry's portrait is the one that arrived; the second's did not, so its avatar
    // falls back to the initials.
    PersonAvatar shown(cache, roster[0], 52);
    PersonAvatar initials(cache, roster[1], 52);
    EXPECT_TRUE(shown.showsPhoto());
    EXPECT_FALSE(initials.showsPhoto());
}

TEST(OnbBrandMarks, TilesAndSquaresHaveTheirSizesAndGaps)
{
    // For size 30 each tile is 15 wide with a gap of 1, so the second column starts at 16 and the
    // whole mark is 15 + 1 + 15 = 31, one more than the size asked for.
    const QList<QRectF> tiles = SlackBrandLogo::tiles(30);
    EXPECT_EQ(tiles[0], QRectF(0, 0, 15, 15));
    EXPECT_EQ(tiles[3], QRectF(16, 16, 15, 15));
    EXPECT_EQ(SlackBrandLogo(30).size(), QSize(31, 31));
    // Here the gap of 2 is taken out of the size instead: (30 - 2) / 2 = 14 for a square, the
    // second starts at 16, and the mark stays 30 wide.
    const QList<QRectF> squares = MicrosoftBrandLogo::squares(30);
    EXPECT_EQ(squares[0], QRectF(0, 0, 14, 14));
    EXPECT_EQ(squares[1], QRectF(16, 0, 14, 14));
    EXPECT_EQ(squares[3], QRectF(16, 16, 14, 14));
    EXPECT_EQ(MicrosoftBrandLogo(30).size(), QSize(30, 30));
}

// Each provider's mark draws its brand's own colours, at the sizes the sign-in button (16) and the
// connection cards (22) use, and a screen reader hears it as that brand's logo.
TEST(OnbBrandMarks, EachMarkDrawsItsBrandsColoursAndIsHeardAsItsLogo)
{
    // Each row holds a factory because a fresh widget is built for each size. The name serves
    // twice, as the label of a failure and as the accessible name expected.
    const struct
    {
        const char *name;
        std::function<QWidget *(qreal)> make;
        std::vector<QColor> colours;
    } marks[] = {
        {"Google logo",
         [](qreal size) { return new GoogleGLogo(size); },
         {QColor(0x42, 0x85, 0xF4), QColor(0x34, 0xA8, 0x53), QColor(0xFB, 0xBC, 0x05), QColor(0xEA, 0x43, 0x35)}},
        {"Slack logo",
         [](qreal size) { return new SlackBrandLogo(size); },
         {QColor(54, 197, 240), QColor(46, 182, 125), QColor(236, 178, 46), QColor(224, 30, 90)}},
        {"Microsoft logo",
         [](qreal size) { return new MicrosoftBrandLogo(size); },
         {QColor(242, 80, 34), QColor(127, 186, 0), QColor(0, 164, 239), QColor(255, 185, 0)}},
    };
    for (const auto &mark : marks) {
        for (const qreal size : {16.0, 22.0}) {
            // The factory returns a widget without a parent, so this pointer owns it and frees it
            // after each size.
            std::unique_ptr<QWidget> view(mark.make(size));
            const QImage picture = test::drawnAlone(*view);
            for (const QColor &colour : mark.colours)
                EXPECT_TRUE(test::draws(picture, colour))
                    << mark.name << " at " << size << ": " << colour.name().toStdString();
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(view.get());
            EXPECT_EQ(node->role(), QAccessible::Graphic) << mark.name;
            EXPECT_EQ(node->text(QAccessible::Name), QString::fromLatin1(mark.name));
        }
    }
}

TEST(OnbTestimonials, AFadedCompactCardIsDrawnLighter)
{
    TestimonialPhotoCache cache{QString()};
    MiniTestimonialCard plain(cache, OnbTestimonialRoster::all()[0], false);
    MiniTestimonialCard faded(cache, OnbTestimonialRoster::all()[0], true);
    EXPECT_EQ(plain.opacity(), 1.0);
    EXPECT_EQ(faded.opacity(), 0.55);
    EXPECT_EQ(faded.saturation(), 0.6);
    // Drawn at the opacity part by part, with no off-screen pass of the whole card.
    EXPECT_EQ(faded.graphicsEffect(), nullptr);
    // The avatar is a child widget that paints itself and doesn't take over the opacity its parent
    // paints with, so the card has to hand it the same value.
    EXPECT_EQ(faded.findChild<PersonAvatar *>()->opacity(), 0.55);
    EXPECT_EQ(plain.findChild<PersonAvatar *>()->opacity(), 1.0);
}

// The darkest ink drawn in each part of a card against the card's ground. The darkest ink is no
// lighter than the text's colour as drawn, so the ratio it gives can only understate the text's.
TEST(OnbTestimonials, ACompactCardsWordsStandOutFromItsGroundAsWcagAaAsksFadedOrNot)
{
    TestimonialPhotoCache cache{QString()};
    const OnbTestimonial &person = OnbTestimonialRoster::all()[1];
    for (const bool faded : {false, true}) {
        SCOPED_TRACE(faded ? "faded" : "plain");
        // The card lies on a page filled with the onboarding background, because a faded card is
        // partly transparent and its contrast depends on what shows through.
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, OnbColor::bg());
        page.setPalette(palette);
        auto *card = new MiniTestimonialCard(cache, person, faded, &page);
        card->setGeometry(0, 0, 900, card->sizeHint().height());
        page.resize(card->size());
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.show();
        QCoreApplication::processEvents();
        // A grab is in device pixels; scaling it to the page's size makes widget coordinates
        // usable as pixel coordinates on a high-density display as well.
        const QImage drawn = page.grab().toImage().scaled(page.size());
        // This pixel, 4 in from the right edge at half height, stands for the card's ground and
        // must stay free of text.
        const QColor ground = drawn.pixelColor(card->width() - 4, card->height() / 2);
        const QRect quote = card->findChild<QWidget *>(QStringLiteral("quote"))->geometry();
        const QRect byline = card->findChild<QWidget *>(QStringLiteral("byline"))->geometry();
        // The byline holds name and role in one widget, so it is split by the measured width of
        // the name; the font must be the one the name is drawn in. With a byline 300 wide and a
        // name of 90, the name's area shrinks by 210 to 90 and the role's starts at 91.
        const int nameWidth = QFontMetrics(OnbFont::mono(11)).horizontalAdvance(person.name);
        const struct
        {
            const char *part;
            QRect area;
        } parts[] = {
            {"quote", quote},
            {"name", byline.adjusted(0, 0, nameWidth - byline.width(), 0)},
            {"role", byline.adjusted(nameWidth + 1, 0, 0, 0)},
        };
        for (const auto &[part, area] : parts) {
            // Equal colours have a ratio of 1, so a part in which nothing is drawn stays at 1 and
            // fails against 4.5, the AA minimum for text of normal size.
            double best = 1.0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    best = std::max(best, contrastRatio(drawn.pixelColor(x, y), ground));
            }
            EXPECT_GE(best, 4.5) << part;
        }
    }
}

// The large card's shadow lies in the gaps beside it: the small cards above and below are drawn over
// it, and one reaching under them is cut off there into a band with a hard edge.
TEST(OnbTestimonials, TheMainCardsShadowFadesOutBeforeTheSmallCardsAroundIt)
{
    TestimonialColumnView column(TestimonialPhotoCache::offline(), OnbTestimonialRoster::all());
    column.resize(TestimonialColumnView::columnWidth, 760);
    column.setAttribute(Qt::WA_DontShowOnScreen);
    column.show();
    QCoreApplication::processEvents();
    MainTestimonialCard *main = column.mainCard();
    QWidget *cards = main->parentWidget();
    // The extent is in the coordinates of the main card's parent, so a visible sibling with
    // exactly this geometry is taken to be the shadow.
    const QRect shadow = SoftShadowUnder::extent(main->geometry(), MainTestimonialCard::shadowLook());
    bool drawn = false;
    for (QObject *child : cards->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        drawn = drawn || (widget && widget != main && widget->isVisible() && widget->geometry() == shadow);
    }
    EXPECT_TRUE(drawn) << "a shadow is cast where the card is";
    // An empty list has no last or first card to measure against, so the case ends here rather
    // than reading one.
    ASSERT_FALSE(column.aboveCards().isEmpty());
    ASSERT_FALSE(column.belowCards().isEmpty());
    // Maps a small card into the same parent's coordinates, since its own geometry may be relative
    // to another widget. The last card above and the first below are the main card's neighbours.
    const auto placed = [cards](const QWidget *card) { return QRect(card->mapTo(cards, QPoint()), card->size()); };
    EXPECT_GT(shadow.top(), placed(column.aboveCards().last()).bottom());
    EXPECT_LT(shadow.bottom(), placed(column.belowCards().first()).top());
    EXPECT_GT(shadow.bottom(), main->geometry().bottom()) << "the shadow shows below the card";
}
