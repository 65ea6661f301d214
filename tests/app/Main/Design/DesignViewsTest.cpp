/*
 * Checks small drawn parts of the interface in two ways: pure rules such as initials, hue, badge
 * rectangle and raw values are called directly, while widgets are built and then measured or
 * grabbed as an image. AvatarView falls back to a silhouette when its name is empty, and
 * ChannelMark gives its glyph either a brand or a symbol. The AppScrollView tests follow one view
 * through changes of chrome and content, so their steps must keep their order: later counts and
 * geometry build on earlier ones.
 */
#include "app/Main/Design/AppScrollView.h"
#include "app/Main/Design/AvatarView.h"
#include "app/Main/Design/BrandGlyphs.h"
#include "app/Main/Design/ChannelMark.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/QtPrinters.h"
#include "ui/DesignTokens.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Words are split at spaces, and a run of spaces counts once. A hyphen or a tab does not split, so
// both of those rows give one letter. At most two words count, and their first letters are
// upper-cased, é included.
TEST(AvatarViewTest, Initials)
{
    const std::vector<std::pair<QString, QString>> rows{
        {QStringLiteral("Priya Raman"), QStringLiteral("PR")},
        {QStringLiteral("  Priya   Raman  "), QStringLiteral("PR")},
        {QStringLiteral("Jean-Luc"), QStringLiteral("J")},
        {QStringLiteral("Anna Maria Lopez"), QStringLiteral("AM")},
        {QString(), QString()},
        {QStringLiteral("    "), QString()},
        {QStringLiteral("élodie martin"), QStringLiteral("ÉM")},
        {QStringLiteral("Tab\tSeparated"), QStringLiteral("T")},
    };
    for (const auto &[name, expected] : rows)
        EXPECT_EQ(AvatarView::initials(name), expected) << name.toStdString();
}

// The share of a drawn avatar's pixels in the white its initials or figure are drawn in.
double whiteShare(QWidget &avatar)
{
    avatar.setAttribute(Qt::WA_DontShowOnScreen);
    avatar.show();
    const QImage image = avatar.grab().toImage();
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // The comparison adds 1 or 0. The limits sit below pure white so that softened edges
            // of strokes count too, and the alpha test leaves out see-through pixels.
            white += colour.alpha() > 200 && colour.red() > 230 && colour.green() > 230 && colour.blue() > 230;
        }
    }
    return double(white) / (image.width() * image.height());
}

// A person without a name shows a head and shoulders, not a dot that reads as an empty picture; a
// name keeps its initials.
TEST(AvatarViewTest, ANamelessPersonShowsASilhouette)
{
    AvatarView nameless(QString(), std::nullopt, 40, false, AppColor::paper());
    EXPECT_GT(whiteShare(nameless), 0.12);
    AvatarView named(QStringLiteral("Priya Raman"), std::nullopt, 40, false, AppColor::paper());
    const double initials = whiteShare(named);
    // Something must be drawn for the name at all; otherwise an empty dot would pass the
    // comparison below.
    EXPECT_GT(initials, 0.0);
    EXPECT_LT(initials, whiteShare(nameless));
}

TEST(AvatarViewTest, HueIsStableWarmAndTwentyForAnEmptyName)
{
    EXPECT_EQ(AvatarView::hue(QString()), 20);
    EXPECT_EQ(AvatarView::hue(QStringLiteral("Priya Raman")), AvatarView::hue(QStringLiteral("Priya Raman")));
    // "A" is 65: 65 % 256 = 65, 65 % 60 = 5, so 25 degrees.
    EXPECT_EQ(AvatarView::hue(QStringLiteral("A")), 25);
    // The remainder by 60 runs from 0 to 59, so hues lie in 20 to 79. Names beyond ASCII are tried
    // because a negative remainder would fall below 20.
    for (const QString &name : {QStringLiteral("Lee"), QStringLiteral("Zoë"), QStringLiteral("🙂 smile")}) {
        const int hue = AvatarView::hue(name);
        EXPECT_GE(hue, 20);
        EXPECT_LE(hue, 79);
    }
}

TEST(AvatarViewTest, BadgeGeometryAndTheAssistantMark)
{
    AvatarView person(QStringLiteral("Priya Raman"), ThreadChannel::slack, 40, false, AppColor::bgElev());
    // A 40 wide circle takes a 48 wide widget, which leaves room for the badge that sticks out by
    // 4. The badge is 0.44 of the circle, 17.6, and so starts at 44 - 17.6 = 26.4.
    EXPECT_EQ(person.size(), QSize(48, 48));
    ASSERT_TRUE(person.showsBadge());
    const QRectF badge = AvatarView::badgeRect(40);
    EXPECT_DOUBLE_EQ(badge.width(), 17.6);
    // Its lower right corner is 4 right of and 4 below the circle's.
    EXPECT_DOUBLE_EQ(badge.right(), 44);
    EXPECT_DOUBLE_EQ(badge.bottom(), 44);

    AvatarView assistant(QStringLiteral("Ondi"), ThreadChannel::email, 40, true, AppColor::bgElev());
    EXPECT_FALSE(assistant.showsBadge());
    EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&person));
}

TEST(ChannelMarkTest, GlyphPerChannel)
{
    // Outlook and email share a symbol, so the background is what tells them apart.
    EXPECT_EQ(ChannelMark::symbolFor(ThreadChannel::outlook), ChannelMark::symbolFor(ThreadChannel::email));
    EXPECT_NE(ChannelColor::bg(ThreadChannel::outlook), ChannelColor::bg(ThreadChannel::email));
    ChannelMark linear(ThreadChannel::linear, 20);
    EXPECT_EQ(linear.glyph()->brand(), BrandGlyph::linear);
    EXPECT_DOUBLE_EQ(linear.glyph()->glyphSize(), 11);
    ChannelMark slack(ThreadChannel::slack, 20);
    EXPECT_FALSE(slack.glyph()->brand());
    EXPECT_EQ(slack.glyph()->symbol(), QStringLiteral("number"));
    EXPECT_EQ(slack.size(), QSize(20, 20));
}

TEST(BrandGlyphTest, RawValues)
{
    EXPECT_EQ(brandGlyphFromRawValue(QStringLiteral("linear")), BrandGlyph::linear);
    EXPECT_EQ(brandGlyphFromRawValue(QStringLiteral("attio")), BrandGlyph::attio);
    EXPECT_FALSE(brandGlyphFromRawValue(QStringLiteral("Linear")));
    EXPECT_EQ(rawValue(BrandGlyph::attio), QStringLiteral("attio"));
}

TEST(AppScrollViewTest, ChromeIsWrittenOnlyWhenItChanges)
{
    AppScrollView view(ScrollerChrome::dark, new QLabel(QStringLiteral("text")));
    EXPECT_TRUE(view.appliedDarkChrome());
    // The count goes 1, 1, 2, 2, 3: one write from the constructor, then one for each real change,
    // while setting the same chrome again adds none.
    EXPECT_EQ(view.chromeWrites(), 1);
    EXPECT_EQ(view.verticalScrollBar()->palette().color(QPalette::Window), AppColor::sideBg());
    view.setChrome(ScrollerChrome::dark);
    EXPECT_EQ(view.chromeWrites(), 1);
    view.setChrome(ScrollerChrome::automatic);
    EXPECT_FALSE(view.appliedDarkChrome());
    EXPECT_EQ(view.chromeWrites(), 2);
    EXPECT_EQ(view.verticalScrollBar()->palette().color(QPalette::Window), view.palette().color(QPalette::Window));
    view.setChrome(ScrollerChrome::automatic);
    EXPECT_EQ(view.chromeWrites(), 2);
    view.setChrome(ScrollerChrome::dark);
    EXPECT_EQ(view.chromeWrites(), 3);

    AppScrollView plain(ScrollerChrome::automatic, nullptr);
    EXPECT_EQ(plain.chromeWrites(), 0);
}

TEST(AppScrollViewTest, ContentKeepsClearOfTheBarOnlyWhileItShows)
{
    auto *text = new QLabel(QString(QStringLiteral("Thanks for sending the numbers over. ")).repeated(40));
    text->setWordWrap(true);
    AppScrollView view(ScrollerChrome::dark, text);
    view.resize(300, 160);
    view.show();
    QCoreApplication::processEvents();
    const QScrollBar *bar = view.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The width is one past the viewport's last pixel, so the difference below is the number of
    // free pixels between content and bar.
    const int contentRight = view.viewport()->mapTo(&view, QPoint(view.viewport()->width(), 0)).x();
    EXPECT_GE(bar->mapTo(&view, QPoint(0, 0)).x() - contentRight, AppScrollView::barGap);

    text->setText(QStringLiteral("Short."));
    // The new text reaches the layout through posted events, so they have to run before the bar
    // can go.
    QCoreApplication::processEvents();
    ASSERT_FALSE(bar->isVisible());
    EXPECT_EQ(view.viewport()->geometry().right(), view.contentsRect().right());
}

} // namespace
} // namespace quillstead
